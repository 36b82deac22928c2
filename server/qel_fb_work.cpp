/*
 * Logs each focus change and stops or restarts game time accordingly.
 */
#include "server/qel_fb_work.h"

#include "engine/engine.h"

void qel_fb_work::OnFocusChanged(bool focus) {
    engine().log().line(std::string("FB OnFocusChanged: ") + (focus ? "True" : "False"));
    engine().time().timeScale = focus ? 1.0f : 0.0f;
}
