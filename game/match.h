#pragma once
// A match: combatants take turns in roster order, every impact damages those near it, the
// knocked out become wrecks, and the last one in play wins. Layered on the world: before each
// step it decides whose controls act (the human's, filtered, or a computer's), after it applies
// the rules to what the step did.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/computer_player.h"
#include "game/controls.h"
#include "game/match_settings.h"
#include "game/world.h"

namespace shellcast {

// A number that rises and fades above a combatant that was hit.
struct DamagePopup {
    int32_t player = 0;
    int32_t amount = 0;
    float x = 0.0f;  // map pixels where it started
    float y = 0.0f;
    float age = 0.0f;  // seconds
};

// What the match did in the last step (for sounds and effects).
struct MatchEvents {
    bool turnStarted = false;
    bool ended = false;
};

class Match {
  public:
    static constexpr float kTurnSeconds = 30.0f;
    static constexpr float kFuelPixels = 100.0f;
    static constexpr float kRestSeconds = 1.0f;
    static constexpr float kPopupSeconds = 1.0f;
    static constexpr float kLongestSettling = 15.0f;  // after the shot, the turn ends at last

    Match(World& world, MatchSettings settings) : world_(world), settings_(settings) {}

    // Names the humans, marks the computers and fills every energy; the first turn starts once
    // everyone has landed. The world holds its roster already.
    void begin();

    // The controls of the active combatant for this step: the human's keys on a human's turn
    // (no carving, no wind key, no driving beyond the fuel), a computer's otherwise; nothing
    // once the shell is away or the match is over.
    Controls controlsFor(const Controls& keyboard, float dt);
    // The rules after the step: fuel, damage, knock-outs, the turn's end, the result.
    void afterStep(float dt);

    int32_t turn() const { return turn_; }
    int32_t active() const { return active_; }
    const Player* activePlayer() const;
    bool activeIsHuman() const;
    bool over() const { return over_; }
    // The winner's roster index; -1 for a draw or while the match goes on.
    int32_t winner() const { return winner_; }
    bool draw() const { return over_ && winner_ < 0; }
    const Player* winnerPlayer() const { return world_.players().playerAt(winner_); }
    float secondsLeft() const { return timeLeft_; }
    float fuel() const { return fuel_; }
    float secondsSinceResult() const { return sinceResult_; }
    bool shellAway() const { return phase_ == Phase::Flying || phase_ == Phase::Resting; }
    const MatchSettings& settings() const { return settings_; }
    const std::vector<DamagePopup>& popups() const { return popups_; }
    const MatchEvents& events() const { return events_; }

    // Figures for the benchmark: the computers' decision times (one per computer turn, in
    // microseconds), their shots, and how many of those damaged an opponent.
    const std::vector<int64_t>& decisionTimes() const { return decisionTimes_; }
    int32_t computerShots() const { return computerShots_; }
    int32_t computerHits() const { return computerHits_; }

  private:
    // Opening: the combatants land before the first turn.
    enum class Phase : uint8_t { Opening, Aiming, Flying, Resting };

    void startTurn();
    void endTurn();
    void finishComputerTurn();
    void applyDamage();
    void knockOutFallen();
    void knockOut(Player& player);
    int32_t inPlayCount() const;
    bool everythingAtRest() const;
    void agePopups(float dt);

    World& world_;
    MatchSettings settings_;
    int32_t turn_ = 0;
    int32_t active_ = -1;
    Phase phase_ = Phase::Opening;
    float timeLeft_ = kTurnSeconds;
    float rest_ = 0.0f;
    float settling_ = 0.0f;  // seconds since the shot
    float fuel_ = kFuelPixels;
    float xBefore_ = 0.0f;
    bool droveThisStep_ = false;
    bool over_ = false;
    int32_t winner_ = -1;
    float sinceResult_ = 0.0f;
    std::optional<ComputerPlayer> computer_;
    std::vector<DamagePopup> popups_;
    MatchEvents events_;
    std::vector<int64_t> decisionTimes_;
    int32_t computerShots_ = 0;
    int32_t computerHits_ = 0;
};

}  // namespace shellcast
