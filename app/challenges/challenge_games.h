// ChallengeGames: the replayed opponent of the challenge games. It loads an
// opponent's shot record into vn_core's replay list (BestACProcess_Set),
// runs the replay once a frame during play (BestACProcess_Play for the
// arcade-type games, BestACProcess_Play_LDSB for single ball), adding the
// opponent's points to the roster's second slot and hoop display 1, and
// starts the four challenge modes: challenge-to (30), offline challenge (3),
// ladder challenge (300) and ladder single-ball challenge (500). The step
// routines of those games are vn_mode_singleplayer's. Reached as
// vn_core::challenges(); the operations are registered under vn_core's names.
#pragma once

#include <string>

#include "app/records.h"

namespace engine {
class Commands;
} // namespace engine

class vn_core;
class NetCoreWork;

class ChallengeGames {
public:
    explicit ChallengeGames(vn_core& core) : core_(core) {}
    ChallengeGames(const ChallengeGames&) = delete;
    ChallengeGames& operator=(const ChallengeGames&) = delete;

    // Script operations (vn_core.PlayInit_Offline_Challenge_To, ...).
    void RegisterOperations(engine::Commands& ops);

    // Replaces the replay list with the entries of a shot record, one log
    // line "child add best ac process" per entry.
    void BestACProcess_Set(const std::string& sSource);
    // One replay frame of an arcade-type game: the entries of the current
    // stage whose time the stage clock has passed.
    void BestACProcess_Play();
    // One replay frame of a single-ball game, against the total play time.
    void BestACProcess_Play_LDSB();

    // The starts of the four modes; the lists set the opponent fields first
    // (and load the record for 3, 300 and 500). The picture is not used.
    void PlayInit_Offline_Challenge_To();
    void PlayInit_Challenge_Offline(const Picture& spr_Target = {});
    void PlayInit_Ladder_Challenge_Offline(const Picture& spr_Target = {});
    void PlayInit_Ladder_SB_Chall_Offline(const Picture& spr_Target = {});

    // The opponent's running score (the roster's second slot).
    int opponentScore() const;

private:
    void commonStart(const char* menu, int gameMode);
    void addOpponentPoints(int points);
    NetCoreWork* roster() const;

    vn_core& core_;
};
