// Course and speed orders ("H", "E"): they set only the ordered values; the ship turns and
// changes speed toward them as the minutes pass.
#include "ui/orders.h"

#include <cmath>
#include <string>

#include "ui/status.h"

namespace kv {

void orderCourse(Game& g) {
    Ship& sh = g.s.ship(g.s.currentShip);
    if (sh.turnRate < 0) {
        const float idx = std::nearbyint(-sh.turnRate);
        const std::string side =
            (idx == 1 || idx == 2) ? g.s.jamSideName[static_cast<size_t>(idx)] : std::string();
        g.con.printLine("Rudder jammed " + side);
        return;
    }
    for (;;) {
        const std::string answer = g.con.inputLine("Enter ordered course: ", false);
        if (answer.empty()) return;
        // Compared as stored: 359.99999999 becomes 360 in single precision and is refused.
        const auto c = static_cast<float>(numericValue(answer));
        if (!(c >= 0 && c < 360)) continue;
        sh.orderedCourse = c;
        redrawStatusPanel(g);
        return;
    }
}

void orderSpeed(Game& g) {
    Ship& sh = g.s.ship(g.s.currentShip);
    const std::string answer = g.con.inputLine("Enter ordered speed: ", false);
    if (answer.empty()) return;
    auto v = static_cast<float>(numericValue(answer));
    if (!(v >= 0)) {
        v = 0;
    } else if (v > sh.maxSpeed) {
        v = sh.maxSpeed;
    }
    sh.orderedSpeed = v;
    redrawStatusPanel(g);
}

}  // namespace kv
