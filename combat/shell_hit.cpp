// One hitting shell: deck or belt, where it lands, whether it defeats the armour it meets, the
// named damage it does, the flooding it lets in and the hull damage that ends every hit and
// every near miss. When one ship of a group cannot take what the shell does, that ship is lost
// and the rest of the shell is not applied.
#include "combat/shell_hit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/ship_loss.h"

namespace kv {

namespace {

// What follows a branch of the shell hit.
enum class Then { HullDamage, Done };

Ship& target(Game& g) { return g.s.ship(g.s.targetShip); }
const TurretGroup& firingGroup(Game& g) {
    return g.s.ship(g.s.currentShip).guns[static_cast<size_t>(g.s.salvo.fireDirection)];
}
// Ships the target entry stands for; never below 1 in a divisor.
float groupSize(const Ship& t) { return std::max(t.shipsInGroup, 1.0f); }

float roundEven(float v) { return std::nearbyint(v); }

void say(Game& g, const std::string& line, int pauseSeconds = 0) {
    g.con.printLine(line);
    if (g.events) g.events->damage(g.s, g.s.targetShip, line);
    if (pauseSeconds > 0) g.con.pause(pauseSeconds);
}

const char* surface(const BattleState& s) { return s.salvo.deckHit ? "deck" : "armor belt"; }

void plainReport(Game& g) {
    switch (g.s.salvo.penetrationOutcome) {
    case Penetration::Penetrated: say(g, std::string("penetrates ") + surface(g.s)); break;
    case Penetration::PassedThrough: say(g, "passes through ship without exploding"); break;
    default: say(g, std::string("explodes against ") + surface(g.s)); break;
    }
}

float hullArmour(Game& g) {
    const Ship& t = target(g);
    return g.s.salvo.deckHit ? t.deckArmor : t.beltArmor;
}

// Scales flooding down for guns under 10 inches, by the square of the calibre.
float scaledFlooding(Game& g, float amount) {
    float c = firingGroup(g).calibre;
    return c < 10.0f ? c * c * amount / 100.0f : amount;
}

bool inArc(const TurretGroup& grp, float aspect) {
    return grp.trainLeft <= aspect && aspect <= grp.trainRight;
}

// Returns true when the flooding cost the group a ship (the shell then ends).
bool flood(Game& g) {
    BattleState& s = g.s;
    Ship& t = target(g);
    const float f = s.floodingAmount;
    if (losesWholeShips(t) && t.flotation / t.shipsInGroup < f) {
        loseShipFromGroup(g, s.targetShip);
        return true;
    }
    if (t.flotation != 0.0f) {
        // Speed falls with the buoyancy lost; it never rises, even when the water taken in is
        // more than twice what is left.
        float factor = std::sqrt(std::fabs((t.flotation - f) / t.flotation));
        t.maxSpeed *= std::min(factor, 1.0f);
    }
    const bool afloat = t.flotation > 0.0f;
    t.flotation -= f;
    if (afloat && t.flotation <= 0.0f && g.events) g.events->sunk(s, s.targetShip);
    return false;
}

// Returns true when the damage cost the group a ship.
bool hullDamage(Game& g) {
    BattleState& s = g.s;
    Ship& t = target(g);
    // A shell that passed through did not explode.
    if (s.salvo.penetrationOutcome == Penetration::PassedThrough)
        s.salvo.penetrationOutcome = Penetration::None;
    const float m = s.salvo.penetrationOutcome == Penetration::None ? 5.0f : 1.0f;
    float d = (g.rnd.next() + 0.5f) * t.damageFactor * firingGroup(g).shellWeight / (m * 3600.0f);
    if (s.salvo.nearMissPending) {
        d /= 2.0f;
        s.salvo.nearMissPending = false;
    }
    if (losesWholeShips(t) && 100.0f - t.damage < d) {
        loseShipFromGroup(g, s.targetShip);
        return true;
    }
    t.damage += d / groupSize(t);
    return false;
}

Then branchHull(Game& g) {
    g.s.salvo.penetrationOutcome = penetrationTest(g, hullArmour(g));
    plainReport(g);
    return Then::HullDamage;
}

void steering(Game& g) {
    BattleState& s = g.s;
    Ship& t = target(g);
    const float n = groupSize(t);
    say(g, "damages steering system", 1);
    if (t.turnRate < 0.0f) {  // a jammed rudder is destroyed by the next hit
        t.turnRate = 0;
        return;
    }
    const float r = g.rnd.next();
    if (r > 0.15f || n > 1.0f) {
        t.turnRate *= 0.9f - (g.rnd.next() / n) * 0.8f;
        return;
    }
    const int j = fnRandInt(g.rnd, 2);
    t.turnRate = static_cast<float>(-j);
    say(g, "Rudder jammed " + s.jamSideName[static_cast<size_t>(j)], 1);
}

Then branchBridge(Game& g) {
    BattleState& s = g.s;
    Ship& t = target(g);
    const float n = groupSize(t);
    s.salvo.deckHit = true;
    s.salvo.penetrationOutcome = penetrationTest(g, t.beltArmor);
    if (s.salvo.penetrationOutcome != Penetration::Penetrated) {
        plainReport(g);
        return Then::HullDamage;
    }
    if (t.radar > 2.0f) {
        say(g, "knocks out RADAR", 1);
        t.radar -= 1.01f / n;
    } else if (t.radar > 0.0f) {
        say(g, "explodes on Bridge", 1);
        if (n > 1.0f)
            t.radar -= 1.01f / n;
        else
            t.radar = 0;
        if (t.turnRate > 0.0f) t.turnRate -= t.turnRate / (n * 2.0f);
    } else {
        steering(g);  // no bridge left: the shell reaches the steering gear
    }
    return Then::HullDamage;
}

// The side turret struck: starboard or port at random; a belt hit takes the side that faces
// the firing ship.
int sideTurret(Game& g) {
    const BattleState& s = g.s;
    const Ship& t = target(g);
    int j = static_cast<int>(std::floor(g.rnd.next() + 3.5f));
    if (!s.salvo.deckHit && !inArc(t.guns[static_cast<size_t>(j)], s.salvo.targetAspect)) j = 7 - j;
    return j;
}

Then branchTurret(Game& g, int which) {
    BattleState& s = g.s;
    Ship& t = target(g);
    const bool deck = s.salvo.deckHit;
    int j = 0;
    if (which == 1) {
        const TurretGroup& fwd = t.guns[1];
        if (deck || s.salvo.targetAspect >= fwd.trainLeft || s.salvo.targetAspect <= fwd.trainRight)
            j = 1;
        else
            j = sideTurret(g);
    } else if (which == 2) {
        if (deck || inArc(t.guns[2], s.salvo.targetAspect))
            j = 2;
        else
            j = sideTurret(g);
    } else {
        j = sideTurret(g);
    }

    s.salvo.hitGroup = static_cast<int16_t>(j);
    TurretGroup& grp = t.guns[static_cast<size_t>(j)];
    if (grp.turrets <= 0) return branchHull(g);
    s.salvo.penetrationOutcome = penetrationTest(g, deck ? grp.topArmor : grp.sideArmor);
    const std::string& pos = s.positionName[static_cast<size_t>(j)];
    if (s.salvo.penetrationOutcome == Penetration::None) {
        say(g, "explodes against " + pos + " Turret");
    } else {
        grp.turrets = static_cast<int16_t>(grp.turrets - 1);
        say(g, "penetrates and destroys " + pos + " turret", 1);
    }
    return Then::HullDamage;
}

Then branchFlooding(Game& g) {
    BattleState& s = g.s;
    if (s.salvo.deckHit) return branchHull(g);
    s.salvo.penetrationOutcome = penetrationTest(g, target(g).beltArmor);
    if (s.salvo.penetrationOutcome == Penetration::None) {
        plainReport(g);
        return Then::HullDamage;
    }
    say(g, "penetrates armor belt and causes flooding", 1);
    s.floodingAmount = scaledFlooding(g, g.rnd.next() + 0.5f);
    floodShip(g);  // ends with the hull damage itself
    return Then::Done;
}

Then branchTorpedoes(Game& g) {
    BattleState& s = g.s;
    Ship& t = target(g);
    TorpedoBattery& b = t.torpedoes;
    const float n = groupSize(t);
    const float r = g.rnd.next();
    if (r >= 0.5f) {  // a mount
        if (b.mounts == 0) return branchHull(g);
        say(g, "destroys torpedo mount", 1);
        const float mounts = static_cast<float>(b.mounts);
        b.loaded = std::floor(b.loaded * (mounts - 1.0f) / mounts + g.rnd.next());
        b.mounts = static_cast<int16_t>(b.mounts - 1);
        // The mount stands outside the armour: its hull damage is that of a shell exploding
        // against it.
        s.salvo.penetrationOutcome = Penetration::None;
        return Then::HullDamage;
    }
    // The torpedo magazine.
    if (b.reloads == 0) return branchHull(g);
    s.salvo.penetrationOutcome = penetrationTest(g, t.beltArmor);
    if (s.salvo.penetrationOutcome == Penetration::None) return branchHull(g);
    const float mounts = static_cast<float>(b.mounts);
    b.reloads = static_cast<int16_t>(
        std::floor(static_cast<float>(b.reloads) * mounts / (mounts + 1.0f) + g.rnd.next()));
    const float r2 = g.rnd.next();
    if (r2 > 0.2f) {
        say(g, "destroys torpedo magazine", 1);
        return Then::HullDamage;
    }
    const float d = (g.rnd.next() + 0.5f) * b.warhead * std::sqrt(std::fabs(t.damageFactor)) / 140.0f;
    say(g, "explodes warhead in torpedo magazine!");
    if (g.events) g.events->magazineExploded(s, s.targetShip);
    g.con.beep();
    g.con.pause(1);
    if (losesWholeShips(t) && t.damage + d / n > 100.0f) {
        loseShipFromGroup(g, s.targetShip);
        return Then::Done;
    }
    t.damage += d / n;
    if (t.damage > 100.0f) say(g, "Ship Explodes", 2);
    return Then::HullDamage;
}

Then branchEngines(Game& g) {
    BattleState& s = g.s;
    Ship& t = target(g);
    s.salvo.penetrationOutcome = penetrationTest(g, hullArmour(g));
    if (s.salvo.penetrationOutcome == Penetration::None || t.maxSpeed <= 0.0f) {
        plainReport(g);
        return Then::HullDamage;
    }
    if (s.salvo.penetrationOutcome == Penetration::Penetrated)
        say(g, "penetrates armor and explodes in engine room", 1);
    else
        say(g, "passes through engine room without exploding", 1);
    t.maxSpeed = std::max(t.maxSpeed - (g.rnd.next() * 6.0f + 3.0f) / groupSize(t), 0.0f);
    return Then::HullDamage;
}

// A magazine of a turret group: returns Done when the explosion cost the group a ship, and
// nothing (false in `chosen`) when the position has no magazine left, so another effect is chosen.
Then magazine(Game& g, bool& chosen) {
    BattleState& s = g.s;
    Ship& t = target(g);
    const float n = groupSize(t);
    int j = 0;
    for (;;) {
        j = fnRandInt(g.rnd, 4);
        const TurretGroup& fwd = t.guns[1];
        const bool astern = fwd.trainRight < s.salvo.targetAspect && s.salvo.targetAspect < fwd.trainLeft;
        if (!s.salvo.deckHit && j == 1 && astern) continue;  // forward magazine not exposed
        break;
    }
    s.salvo.hitGroup = static_cast<int16_t>(j);
    TurretGroup& grp = t.guns[static_cast<size_t>(j)];
    if (grp.magazines == 0.0f) {
        chosen = false;
        return Then::HullDamage;
    }
    chosen = true;
    if (grp.ammunition == 0) {
        plainReport(g);
        return Then::HullDamage;
    }
    say(g, "penetrates " + s.positionName[static_cast<size_t>(j)] + " Magazine", 1);
    if (g.events) g.events->magazineExploded(s, s.targetShip);
    const float ammo = static_cast<float>(grp.ammunition);
    const float d = t.damageFactor * grp.shellWeight * g.rnd.next() * ammo / (grp.magazines * 3600.0f);
    if (losesWholeShips(t) && t.damage + d > 100.0f) {
        loseShipFromGroup(g, s.targetShip);
        return Then::Done;
    }
    t.damage += d / n;
    if (t.damage > 100.0f) say(g, "Ship Explodes", 1);
    if (grp.turrets > 0) grp.turrets = static_cast<int16_t>(grp.turrets - 1);
    // Each magazine holds its share of the rounds; the last one takes all that are left.
    float left = std::floor(ammo * (1.0f - 1.0f / grp.magazines));
    grp.ammunition = static_cast<int16_t>(std::max(left, 0.0f));
    grp.magazines = std::max(grp.magazines - 1.0f, 0.0f);
    return Then::HullDamage;
}

Then branchVitals(Game& g) {
    BattleState& s = g.s;
    Ship& t = target(g);
    s.salvo.penetrationOutcome = penetrationTest(g, hullArmour(g));
    if (s.salvo.penetrationOutcome != Penetration::Penetrated) {
        plainReport(g);
        return Then::HullDamage;
    }
    for (;;) {
        switch (fnRandInt(g.rnd, 4)) {
        case 1:
            steering(g);
            return Then::HullDamage;
        case 2:
            if (t.maxSpeed <= 0.0f) {
                plainReport(g);
            } else {
                say(g, "explodes in a Boiler Room", 1);
                t.maxSpeed = std::max(t.maxSpeed - (g.rnd.next() * 5.0f + 5.0f) / groupSize(t), 0.0f);
            }
            return Then::HullDamage;
        case 3:
            if (s.salvo.deckHit) {
                plainReport(g);
                return Then::HullDamage;
            }
            say(g, "penetrates armor belt and causes major flooding", 1);
            s.floodingAmount = scaledFlooding(g, g.rnd.next() + 1.5f);
            floodShip(g);  // ends with the hull damage itself
            return Then::Done;
        default: {
            bool chosen = false;
            Then then = magazine(g, chosen);
            if (chosen) return then;
            break;  // no magazine at that position: choose the effect again
        }
        }
    }
}

}  // namespace

void resolveShellHit(Game& g) {
    BattleState& s = g.s;
    const TurretGroup& grp = firingGroup(g);
    s.salvo.penetrationOutcome = Penetration::None;
    // Plunging fire: the share of deck hits grows with the range.
    s.salvo.deckHit = 2.0f * g.rnd.next() < (s.salvo.fireRange / grp.maxRange) * 0.76f - 0.1f;
    const int roll = fnRandInt(g.rnd, 100);
    Then then = Then::HullDamage;
    if (roll <= 3)
        then = branchBridge(g);
    else if (roll <= 8)
        then = branchTurret(g, 1);
    else if (roll <= 25)
        then = branchTurret(g, 3);
    else if (roll <= 36)
        then = branchFlooding(g);
    else if (roll <= 50)
        then = branchTorpedoes(g);
    else if (roll <= 81)
        then = branchHull(g);
    else if (roll <= 92)
        then = branchEngines(g);
    else if (roll <= 98)
        then = branchTurret(g, 2);
    else
        then = branchVitals(g);
    if (then == Then::HullDamage) hullDamage(g);
}

Penetration penetrationTest(Game& g, float armour) {
    BattleState& s = g.s;
    const TurretGroup& grp = firingGroup(g);
    const float c = grp.calibre;
    const float len = static_cast<float>(grp.barrelLength);

    // Thin plating may not set off the fuse of a heavy shell.
    if (armour < 1.0f && c > 7.0f) {
        if (g.rnd.next() > 4.0f / c) {
            s.salvo.salvoPenetrations += 1;
            return Penetration::PassedThrough;
        }
    }

    float a = c * 1.393f;
    float b = c * 0.939f;
    const float cDeck = 90.0f / std::pow(c, 1.25f);
    if (std::fabs(c - 11.07f) < 0.1f && std::fabs(len - 50.0f) < 1.5f) a = 17.2f;
    if (std::fabs(c - 12.99f) < 0.1f && std::fabs(len - 50.44f) < 1.0f) {
        a = 20.1f;
        b = 15.18f;
    }
    if (std::fabs(c - 12.0f) < 0.05f && std::fabs(len - 49.7f) < 0.5f) b = 13.75f;

    float p = s.salvo.deckHit ? roundEven(s.salvo.fireRange / cDeck)
                                : roundEven(a * std::exp(-s.salvo.fireRange / b));
    p = roundEven(p * std::pow(len / 45.0f, 0.75f));
    p = roundEven(p * (g.rnd.next() * 0.26f + 0.87f));

    float e = armour;
    if (e > 10.0f) e = (e - 10.0f) / 2.0f + 10.0f;  // armour beyond 10 inches counts half
    if (p >= e) {
        s.salvo.salvoPenetrations += 1;
        return Penetration::Penetrated;
    }
    return Penetration::None;
}

void floodShip(Game& g) {
    if (flood(g)) return;
    if (g.s.floodingFromTorpedo == 1.0f) return;
    hullDamage(g);
}

void applyHullDamage(Game& g) { hullDamage(g); }

}  // namespace kv
