/*
 * Keeps the built-in tip texts in one list that is built on the first call and handed out by
 * reference from then on.
 */
#include "peers/webserver/default_tips.h"

namespace webserver {

const std::vector<std::string_view>& defaultTips() {
    // The views point at string literals, which live as long as the program, so callers may keep
    // them. Adjacent literals without a comma between them join into one tip.
    static const std::vector<std::string_view> tips = {
        "Stand about an arm's length behind the ball rail, feet shoulder-width apart, and keep the same spot "
        "for the whole game: your rhythm does the scoring.",
        "Arcade games run in 60-second stages. Reach the stage's target score to go on to the next stage; "
        "the target rises every stage.",
        "A basket in the last quarter of a stage counts 3 points instead of 2, so keep shooting fast when "
        "the clock runs low.",
        "The hoop reports every ball that hits the rim or the board. Rim hits score nothing, but a clean "
        "run of baskets without one earns the clean-shot achievements.",
        "In single ball you have three seconds for each shot: catch, shoot and be ready for the next ball.",
        "Training plays ten levels against the coach. Beat a level to open the next one.",
    };
    return tips;
}

} // namespace webserver
