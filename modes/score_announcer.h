// ScoreAnnouncer: vn_core's score announcer (used by the arcade and
// multiplayer games) on the announcer state vn_core holds; the voices go to
// the sound player. The rules are modes/announcer.h. Defined in
// modes/score_announcer.cpp.
#pragma once

class vn_core;

class ScoreAnnouncer {
public:
    explicit ScoreAnnouncer(vn_core& core) : core_(core) {}
    ScoreAnnouncer(const ScoreAnnouncer&) = delete;
    ScoreAnnouncer& operator=(const ScoreAnnouncer&) = delete;

    int PlayVoice_Score(int nPlayerScore, float fRemainTime);
    void PlayVoice_Score_Reset();
    int PlayVoice_Multi_Beyond(int nPlayerScore, int nOtherTop);

private:
    vn_core& core_;
};
