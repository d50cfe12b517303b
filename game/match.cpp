/*
 * Runs a match over the world's player list. begin sets names, roles and full energy; startTurn
 * moves to the next combatant in play and resets the turn's timer, fuel and wind. Each world step
 * is bracketed by controlsFor, which clears events_, filters the input and records droveThisStep_
 * and xBefore_, and afterStep, which uses them to charge fuel, applies impact damage and advances
 * the phase through Opening, Aiming, Flying and Resting. The match is over once at most one
 * combatant remains in play.
 */
#include "game/match.h"

#include <cmath>
#include <cstdio>

#include "game/battlefield.h"
#include "game/damage.h"

namespace shellcast {

namespace {

// A fallen wreck is followed this far below the map's bottom edge, then left alone.
constexpr float kWreckFallLimit = Battlefield::kHeight + PlayerList::kFallOutDepth;

}  // namespace

void Match::begin() {
    PlayerList& players = world_.players();
    for (int32_t i = 0; i < players.count(); ++i) {
        Player& player = *players.playerAt(i);
        // With humans 2, indices 0 and 1 are human unless computersOnly is set.
        const bool human = !settings_.computersOnly && i < settings_.humans;
        if (human && i > 0) {
            char name[32];
            // Index 1 becomes "Jogador 02"; player 0 keeps its own name.
            std::snprintf(name, sizeof name, "Jogador %02d", i + 1);
            player.name = name;
        }
        player.isComputer = !human;
        player.energy = kFullEnergy;
    }
}

const Player* Match::activePlayer() const {
    return world_.players().playerAt(active_);
}

bool Match::activeIsHuman() const {
    const Player* player = activePlayer();
    // Humanness is decided by roster index; the null check covers an active_ outside the roster.
    return player != nullptr && !settings_.computersOnly && active_ < settings_.humans;
}

int32_t Match::inPlayCount() const {
    int32_t count = 0;
    for (const Player& player : world_.players().players()) count += player.outOfPlay ? 0 : 1;
    return count;
}

void Match::startTurn() {
    const PlayerList& players = world_.players();
    // The next combatant in roster order that is still in play.
    for (int32_t n = 1; n <= players.count(); ++n) {
        const int32_t candidate = (active_ + n) % players.count();
        if (!players.playerAt(candidate)->outOfPlay) {
            active_ = candidate;
            break;
        }
    }
    ++turn_;
    phase_ = Phase::Aiming;
    timeLeft_ = kTurnSeconds;
    fuel_ = kFuelPixels;
    rest_ = 0.0f;
    settling_ = 0.0f;
    world_.newWind();
    world_.resetCharge();
    world_.setActor(players.playerAt(active_)->name);
    computer_.reset();
    // A computer controller exists only during a computer's turn; otherwise keyboard input is
    // used.
    if (!activeIsHuman()) computer_.emplace(active_, settings_.difficulty);
    events_.turnStarted = true;
}

Controls Match::controlsFor(const Controls& keyboard, float dt) {
    // Flags raised by the previous afterStep are readable only until this call clears them.
    events_ = MatchEvents{};
    Controls controls;
    droveThisStep_ = false;
    const Player* player = activePlayer();
    if (over_ || player == nullptr || phase_ != Phase::Aiming) return controls;
    if (computer_) {
        controls = computer_->controls(world_, fuel_, dt);
    } else {
        controls = keyboard;
        // Human players cannot carve or change the wind.
        controls.carve = false;
        controls.newWind = false;
    }
    // With no fuel left, driving is blocked, but aiming and firing still pass through.
    if (fuel_ <= 0.0f) {
        controls.driveLeft = false;
        controls.driveRight = false;
    }
    droveThisStep_ = controls.driveLeft || controls.driveRight;
    xBefore_ = player->x;
    return controls;
}

void Match::afterStep(float dt) {
    agePopups(dt);
    if (over_) {
        sinceResult_ += dt;
        return;
    }
    const WorldEvents& events = world_.events();
    if (const Player* player = activePlayer(); droveThisStep_ && player != nullptr) {
        // Fuel drops by the horizontal distance driven: fuel 5 after a move of 7.5 pixels becomes
        // 0.
        fuel_ = std::fmax(0.0f, fuel_ - std::fabs(player->x - xBefore_));
    }
    if (events.impact) applyDamage();
    knockOutFallen();

    // A vehicle that never comes to rest (rocking on a sliver of ground) must not hold up
    // the match: the opening or the turn ends at last anyway.
    if (phase_ != Phase::Aiming && settling_ >= kLongestSettling) {
        endTurn();
        return;
    }
    switch (phase_) {
        case Phase::Opening:
            settling_ += dt;
            // Any movement resets rest_, so kRestSeconds of unbroken rest is needed.
            rest_ = everythingAtRest() ? rest_ + dt : 0.0f;
            if (rest_ >= kRestSeconds) endTurn();
            break;
        case Phase::Aiming:
            // Only the active combatant's shot ends the aiming phase.
            if (events.fired && events.shooter == active_) {
                phase_ = Phase::Flying;
                if (computer_) finishComputerTurn();
                break;
            }
            timeLeft_ -= dt;
            if (timeLeft_ <= 0.0f || activePlayer()->outOfPlay) endTurn();
            break;
        case Phase::Flying:
            settling_ += dt;
            if (!world_.players().shot().active && everythingAtRest()) {
                phase_ = Phase::Resting;
                rest_ = 0.0f;
            }
            break;
        case Phase::Resting:
            settling_ += dt;
            rest_ = everythingAtRest() ? rest_ + dt : 0.0f;
            if (rest_ >= kRestSeconds) endTurn();
            break;
    }
}

void Match::finishComputerTurn() {
    decisionTimes_.push_back(computer_->decisionMicroseconds());
    ++computerShots_;
}

bool Match::everythingAtRest() const {
    for (const Player& player : world_.players().players()) {
        // A falling wreck counts as moving only until it passes kWreckFallLimit.
        if ((!player.outOfPlay || player.wreck) && player.airborne && player.y < kWreckFallLimit) {
            return false;
        }
    }
    return true;
}

void Match::applyDamage() {
    const WorldEvents& events = world_.events();
    // The scene holds the players as they were at the impact, in roster order; indices past its
    // end are skipped.
    const std::vector<Player>& atImpact = world_.scene().players;
    PlayerList& players = world_.players();
    bool hurtOpponent = false;
    for (int32_t i = 0; i < players.count(); ++i) {
        Player& player = *players.playerAt(i);
        if (player.outOfPlay || static_cast<size_t>(i) >= atImpact.size()) continue;
        const Player& then = atImpact[static_cast<size_t>(i)];
        // The players as they were at the impact; their energy is still the energy they have.
        const int32_t damage = damageTo(then, events.impactX, events.impactY);
        if (damage <= 0) continue;
        player.energy -= damage;
        popups_.push_back({i, damage, then.x, then.y - 60.0f, 0.0f});
        if (i != active_) hurtOpponent = true;
        if (player.energy == 0) knockOut(player);
    }
    // Counted only once the shot is away in a computer's turn.
    if (hurtOpponent && computer_ && phase_ != Phase::Aiming) ++computerHits_;
}

void Match::knockOut(Player& player) {
    player.outOfPlay = true;
    player.wreck = true;
}

void Match::knockOutFallen() {
    PlayerList& players = world_.players();
    for (int32_t i = 0; i < players.count(); ++i) {
        Player& player = *players.playerAt(i);
        // Falling below the map's bottom edge knocks a combatant out.
        if (!player.outOfPlay && player.y > static_cast<float>(Battlefield::kHeight)) {
            knockOut(player);
        }
        // Past the limit the wreck flag is cleared, so everythingAtRest and the labels skip it.
        if (player.wreck && player.y > kWreckFallLimit) player.wreck = false;
    }
}

void Match::endTurn() {
    world_.resetCharge();
    // winner_ takes the last index still in play; if none remains, it keeps its earlier value.
    if (inPlayCount() <= 1) {
        over_ = true;
        events_.ended = true;
        for (int32_t i = 0; i < world_.players().count(); ++i) {
            if (!world_.players().playerAt(i)->outOfPlay) winner_ = i;
        }
        return;
    }
    startTurn();
}

void Match::agePopups(float dt) {
    for (DamagePopup& popup : popups_) popup.age += dt;
    std::erase_if(popups_, [](const DamagePopup& p) { return p.age >= kPopupSeconds; });
}

}  // namespace shellcast
