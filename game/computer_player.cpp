#include "game/computer_player.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "game/angles.h"
#include "game/damage.h"
#include "game/shell_flight.h"
#include "game/vehicle_catalogue.h"
#include "platform/clock/clock.h"

namespace shellcast {

namespace {

constexpr float kThinkingSeconds = 0.6f;  // a pause before acting, so the turn can be followed
constexpr float kFlightSeconds = 20.0f;   // longest flight a search follows
constexpr int32_t kAimSamples = 9;
constexpr int32_t kStrengthSamples = 21;
constexpr float kLowestStrength = 10.0f;
constexpr float kHighestStrength = 100.0f;
constexpr int32_t kRefineSamples = 5;
// Easy looks at fewer shots: a coarser grid, and nothing finer.
constexpr int32_t kCarelessAimSamples = 5;
constexpr int32_t kCarelessStrengthSamples = 7;
constexpr float kDriveReserve = 2.0f;  // pixels of fuel kept to turn towards the target
constexpr float kAimRate = 0.2f;       // radians per second, as the human turns
constexpr float kChargeRate = 30.0f;   // strength per second, as the human charges
constexpr float kStuckSeconds = 0.5f;  // driving that moves nothing this long ends
// Normal and hard stop driving once the way leads down by more than this many pixels: a
// vehicle that rolls into a valley can rarely shoot out of it, and the others can only reach
// its rim. Easy drives on regardless.
constexpr float kLargestDescent = 4.0f;
// The damaging shots of the finer search are weighed against the aiming error: each is flown
// again at these fractions of the error on each axis, the midpoints of three equal parts of a
// uniform error, so the mean estimates the damage to expect.
constexpr float kErrorSamples[] = {-2.0f / 3.0f, 0.0f, 2.0f / 3.0f};

struct AimingError {
    float strengthShare;  // the strength is off by up to this share
    float degrees;        // the aim is off by up to this many degrees
};

AimingError aimingErrorOf(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return {0.12f, 6.0f};
        case Difficulty::Hard:
            return {0.015f, 0.8f};
        case Difficulty::Normal:
            break;
    }
    return {0.05f, 2.5f};
}

// `shot` with its strength off by `strengthUnits` and its aim by `aimUnits` of `error` (each
// -1 to 1), kept within strengths 0 to 100 and the aim range `lowest` to `highest` (radians).
struct Aimed {
    float aim;
    float strength;
};
Aimed offBy(Aimed shot, AimingError error, float strengthUnits, float aimUnits, float lowest,
            float highest) {
    const float strength = shot.strength * (1.0f + error.strengthShare * strengthUnits);
    const float aim = shot.aim + toRadians(error.degrees * aimUnits);
    return {std::fmin(highest, std::fmax(lowest, aim)),
            std::fmin(kHighestStrength, std::fmax(0.0f, strength))};
}

bool inPlay(const Player& player) {
    return !player.outOfPlay;
}

// The opponent in play nearest to `self`, or -1.
int32_t nearestOpponent(const PlayerList& players, int32_t self) {
    const Player& me = *players.playerAt(self);
    int32_t nearest = -1;
    float best = std::numeric_limits<float>::max();
    for (int32_t i = 0; i < players.count(); ++i) {
        const Player& other = *players.playerAt(i);
        if (i == self || !inPlay(other)) continue;
        const float d = std::hypot(other.x - me.x, other.y - me.y);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

// How good one shot is: the damage it does to an opponent, then how near it lands to it.
struct Outcome {
    bool allowed = false;  // lands without hurting the shooter
    int32_t target = -1;
    int32_t damage = 0;
    float miss = std::numeric_limits<float>::max();  // distance from the opponent's vehicle

    bool betterThan(const Outcome& other) const {
        if (allowed != other.allowed) return allowed;
        if (damage != other.damage) return damage > other.damage;
        return miss < other.miss;
    }
};

// A shot tried by the search and what it would do.
struct Candidate {
    int32_t facing = 0;
    float aim = 0.0f;
    float strength = 0.0f;
    Outcome outcome;
    bool tried = false;
};

// Searches a coarse grid of aims and strengths, then a finer one around the best shot. Each
// shot is judged twice: against the chosen target (the nearest opponent; for hard, whoever it
// hurts most) and against any opponent, which is the fallback when the target cannot be reached.
class ShotSearch {
  public:
    ShotSearch(const World& world, int32_t shooter, Difficulty difficulty, float dt)
        : world_(world),
          players_(world.players()),
          self_(*players_.playerAt(shooter)),
          shooter_(shooter),
          anyTarget_(difficulty == Difficulty::Hard),
          carelessAim_(difficulty == Difficulty::Easy),
          error_(aimingErrorOf(difficulty)),
          nearest_(nearestOpponent(players_, shooter)),
          dt_(dt),
          maxSteps_(static_cast<int32_t>(kFlightSeconds / dt)) {
        const AimRange& range = aimRangeOf(self_.vehicle);
        lowest_ = toRadians(static_cast<float>(range.lowest));
        highest_ = toRadians(static_cast<float>(range.highest));
    }

    ShotPlan run() {
        ShotPlan plan;
        plan.target = nearest_;
        if (nearest_ < 0) return plan;
        const int32_t towards = players_.playerAt(nearest_)->x < self_.x ? 1 : 0;
        // Easy thinks less: it looks towards its target only, on a coarser grid, and never
        // looks for another victim.
        for (int32_t facing : {towards, 1 - towards}) {
            if (facing == towards || !carelessAim_) coarse(facing);
        }
        if (carelessAim_) return planFrom(forTarget_);
        allowForError(refine(forTarget_));
        if (forTarget_.outcome.damage == 0) refine(forAny_);
        return planFrom(forTarget_.outcome.damage > 0 ? forTarget_ : forAny_);
    }

  private:
    ShotPlan planFrom(const Candidate& chosen) const {
        ShotPlan plan;
        const Candidate& shot = chosen.outcome.damage > 0 ? chosen : forTarget_;
        plan.target = shot.outcome.target >= 0 ? shot.outcome.target : nearest_;
        plan.facing = shot.facing;
        plan.aim = shot.aim;
        plan.strength = shot.strength;
        plan.damage = shot.outcome.allowed ? shot.outcome.damage : 0;
        return plan;
    }

    void coarse(int32_t facing) {
        const int32_t aims = carelessAim_ ? kCarelessAimSamples : kAimSamples;
        const int32_t strengths = carelessAim_ ? kCarelessStrengthSamples : kStrengthSamples;
        for (int32_t a = 0; a < aims; ++a) {
            const float aim = lowest_ + (highest_ - lowest_) * static_cast<float>(a) /
                                            static_cast<float>(aims - 1);
            for (int32_t s = 0; s < strengths; ++s) {
                const float strength = kLowestStrength + (kHighestStrength - kLowestStrength) *
                                                             static_cast<float>(s) /
                                                             static_cast<float>(strengths - 1);
                consider(facing, aim, strength);
            }
        }
    }

    // A finer grid around `around`, each shot judged as the coarse ones. Returns the shots of
    // the grid that damage their target without hurting the shooter.
    std::vector<Candidate> refine(Candidate around) {
        std::vector<Candidate> damaging;
        const float aimStep = (highest_ - lowest_) / static_cast<float>(kAimSamples - 1);
        const float strengthStep =
            (kHighestStrength - kLowestStrength) / static_cast<float>(kStrengthSamples - 1);
        for (int32_t a = 0; a < kRefineSamples; ++a) {
            for (int32_t s = 0; s < kRefineSamples; ++s) {
                const float da = (static_cast<float>(a) / (kRefineSamples - 1) - 0.5f) * aimStep;
                const float ds =
                    (static_cast<float>(s) / (kRefineSamples - 1) - 0.5f) * strengthStep;
                const float aim = std::fmin(highest_, std::fmax(lowest_, around.aim + da));
                const float strength =
                    std::fmin(kHighestStrength, std::fmax(0.0f, around.strength + ds));
                const Candidate shot = consider(around.facing, aim, strength);
                if (shot.outcome.allowed && shot.outcome.damage > 0) damaging.push_back(shot);
            }
        }
        return damaging;
    }

    ShellLanding fly(int32_t facing, float aim, float strength) const {
        Player probe = self_;
        probe.facing = facing;
        probe.aim = aim;
        return predictLanding(launchShell(probe, strength), world_.environment(), dt_,
                              world_.battlefield(), maxSteps_);
    }

    // Flies one shot and keeps it where it is the best so far; returns it as judged against
    // the target.
    Candidate consider(int32_t facing, float aim, float strength) {
        const ShellLanding landing = fly(facing, aim, strength);
        const Candidate forTarget{facing, aim, strength, judge(landing, anyTarget_), true};
        keepIfBetter(forTarget_, forTarget);
        keepIfBetter(forAny_, {facing, aim, strength, judge(landing, true), true});
        return forTarget;
    }

    // The damage to expect from `shot` at its target once the aiming error is added: the
    // mean over a grid of errors, less any damage the shooter would do to itself.
    float expectedDamage(const Candidate& shot) const {
        const Player& target = *players_.playerAt(shot.outcome.target);
        float total = 0.0f;
        for (const float s : kErrorSamples) {
            for (const float a : kErrorSamples) {
                if (s == 0.0f && a == 0.0f) {  // the shot itself, flown already
                    total += static_cast<float>(shot.outcome.damage);
                    continue;
                }
                const Aimed off = offBy({shot.aim, shot.strength}, error_, s, a, lowest_, highest_);
                const ShellLanding landing = fly(shot.facing, off.aim, off.strength);
                if (landing.end != ShellState::Hit) continue;
                total += static_cast<float>(damageTo(target, landing.x, landing.y) -
                                            damageTo(self_, landing.x, landing.y));
            }
        }
        return total / static_cast<float>(std::size(kErrorSamples) * std::size(kErrorSamples));
    }

    // Of the damaging shots the finer search found, the one that does the most damage once
    // the aiming error is added: a shot that only hits when aimed exactly is a poor choice.
    void allowForError(const std::vector<Candidate>& damaging) {
        float best = 0.0f;
        for (const Candidate& shot : damaging) {
            const float expected = expectedDamage(shot);
            if (expected > best) {
                best = expected;
                forTarget_ = shot;
            }
        }
    }

    static void keepIfBetter(Candidate& best, const Candidate& candidate) {
        if (!best.tried || candidate.outcome.betterThan(best.outcome)) best = candidate;
    }

    // The outcome against the nearest opponent, or against whichever it hurts most.
    Outcome judge(const ShellLanding& landing, bool anyOpponent) const {
        Outcome outcome;
        const bool hit = landing.end == ShellState::Hit;
        outcome.allowed = hit && damageAt(distanceToVehicle(self_, landing.x, landing.y)) == 0;
        for (int32_t i = 0; i < players_.count(); ++i) {
            const Player& other = *players_.playerAt(i);
            if (i == shooter_ || !inPlay(other)) continue;
            if (!anyOpponent && i != nearest_) continue;
            const float miss = hit ? distanceToVehicle(other, landing.x, landing.y)
                                   : std::numeric_limits<float>::max();
            const int32_t damage = outcome.allowed ? damageTo(other, landing.x, landing.y) : 0;
            if (outcome.target < 0 || damage > outcome.damage ||
                (damage == outcome.damage && miss < outcome.miss)) {
                outcome.damage = damage;
                outcome.miss = miss;
                outcome.target = i;
            }
        }
        return outcome;
    }

    const World& world_;
    const PlayerList& players_;
    const Player& self_;
    int32_t shooter_;
    bool anyTarget_;
    bool carelessAim_;
    AimingError error_;
    int32_t nearest_;
    float dt_;
    int32_t maxSteps_;
    float lowest_ = 0.0f;
    float highest_ = 0.0f;
    Candidate forTarget_;
    Candidate forAny_;
};

// -1 to 1 from the world's random numbers.
float randomUnit(GameRandom& random) {
    return static_cast<float>(random.next() % 2001 - 1000) / 1000.0f;
}

}  // namespace

const char* difficultyName(Difficulty difficulty) {
    switch (difficulty) {
        case Difficulty::Easy:
            return "easy";
        case Difficulty::Hard:
            return "hard";
        case Difficulty::Normal:
            break;
    }
    return "normal";
}

ShotPlan planShot(const World& world, int32_t shooter, Difficulty difficulty, float dt) {
    if (world.players().playerAt(shooter) == nullptr || !(dt > 0.0f)) return {};
    return ShotSearch(world, shooter, difficulty, dt).run();
}

void ComputerPlayer::decide(World& world, float dt) {
    // The thread's processor time: what the decision costs, whatever else the machine does.
    const int64_t started = platform::threadCpuNanoseconds();
    plan_ = planShot(world, self_, difficulty_, dt);
    decisionMicroseconds_ += (platform::threadCpuNanoseconds() - started) / 1000;
    planned_ = true;
}

bool ComputerPlayer::headingDown(const Player& me) const {
    // Screen rows grow downwards.
    return difficulty_ != Difficulty::Easy && me.y > drivingFromY_ + kLargestDescent;
}

void ComputerPlayer::addAimingError(World& world) {
    const AimingError error = aimingErrorOf(difficulty_);
    const Player& me = *world.players().playerAt(self_);
    const AimRange& range = aimRangeOf(me.vehicle);
    // The strength's error is drawn first, then the aim's.
    const float strengthUnits = randomUnit(world.random());
    const float aimUnits = randomUnit(world.random());
    const Aimed off = offBy({plan_.aim, plan_.strength}, error, strengthUnits, aimUnits,
                            toRadians(static_cast<float>(range.lowest)),
                            toRadians(static_cast<float>(range.highest)));
    plan_.aim = off.aim;
    plan_.strength = off.strength;
}

Controls ComputerPlayer::controls(World& world, float fuel, float dt) {
    Controls controls;
    const Player* me = world.players().playerAt(self_);
    if (me == nullptr || me->outOfPlay) return controls;
    switch (stage_) {
        case Stage::Thinking:
            waited_ += dt;
            if (waited_ < kThinkingSeconds) break;
            decide(world, dt);
            if (plan_.target < 0) {
                stage_ = Stage::Done;
            } else if (plan_.damage == 0 && fuel > kDriveReserve) {
                const Player& target = *world.players().playerAt(plan_.target);
                driveDirection_ = target.x < me->x ? -1.0f : 1.0f;
                drivingFromY_ = me->y;
                stage_ = Stage::Driving;
            } else {
                addAimingError(world);
                stage_ = Stage::Facing;
            }
            break;
        case Stage::Driving:
            stuckFor_ = me->x == lastX_ ? stuckFor_ + dt : 0.0f;
            lastX_ = me->x;
            if (fuel > kDriveReserve && stuckFor_ < kStuckSeconds && !headingDown(*me)) {
                controls.driveLeft = driveDirection_ < 0.0f;
                controls.driveRight = driveDirection_ > 0.0f;
                break;
            }
            decide(world, dt);
            addAimingError(world);
            stage_ = Stage::Facing;
            break;
        case Stage::Facing:
            if (me->facing != plan_.facing && fuel > 0.0f) {
                controls.driveLeft = plan_.facing == 1;
                controls.driveRight = plan_.facing == 0;
                break;
            }
            stage_ = Stage::Aiming;
            [[fallthrough]];
        case Stage::Aiming: {
            const float tolerance = kAimRate * dt * 0.5f;
            if (me->aim < plan_.aim - tolerance) {
                controls.aimUp = true;
            } else if (me->aim > plan_.aim + tolerance) {
                controls.aimDown = true;
            } else {
                stage_ = Stage::Charging;
                controls.chargeStarted = true;
                controls.chargeHeld = true;
            }
            break;
        }
        case Stage::Charging:
            // Release at the step whose strength is nearest to the plan's.
            controls.chargeHeld = world.strength() + kChargeRate * dt * 0.5f < plan_.strength;
            if (!controls.chargeHeld) stage_ = Stage::Done;
            break;
        case Stage::Done:
            break;
    }
    return controls;
}

}  // namespace shellcast
