// A ship's turn: the checks at its start, the hand-over to the computer opponent, the command
// prompt with its key table, the two help pages, the surprise entry, the save with "Continue
// game", and the return from the information screens.
//
// The prompt is one loop. Every command tells the loop where to go on: to the head of the prompt,
// to the re-prompt point, to the status display and then the head, straight on to the next key
// (after "G", or a key pressed on an information screen), or to the end of the turn.
#include "ui/command_loop.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "combat/gun_orders.h"
#include "combat/torpedo_fire.h"
#include "core/random.h"
#include "core/scenario_file.h"
#include "ui/save_game.h"
#include "sim/opponent.h"
#include "ui/battle_log.h"
#include "ui/contacts.h"
#include "ui/info_screens.h"
#include "ui/map.h"
#include "ui/orders.h"
#include "ui/status.h"
#include "ui/torpedo_data.h"

namespace kv {

namespace {

enum class Next {
    Head,           // colour 7, line break when needed, then "Enter Command"
    Reprompt,       // "Enter Command" again
    StatusThenHead, // the status display, then the head
    Dispatch,       // dispatch commandKey at once, without a new "Enter Command"
    ReadKey,        // the next key, without a new "Enter Command" (the screen already asks)
    EndTurn,
};

// A gun order of turret position k; an assignment ends with the list of targets.
Next gunOrderAt(Game& g, int k) {
    g.s.salvo.fireDirection = static_cast<int16_t>(k);
    if (gunOrder(g) == GunOrderEnd::ListTargets) listContacts(g, 'T');
    return Next::Head;
}

Key upperKey(Key k) {
    if (k.kind == Key::Kind::Char && k.code >= 'a' && k.code <= 'z') k.code = k.code - 'a' + 'A';
    return k;
}

// Polls until a key other than the space bar arrives (an empty poll is no key).
Key readCommandKey(Console& con) {
    for (;;) {
        const Key k = con.waitKey();
        if (k.empty() || k.isChar(' ')) continue;
        return k;
    }
}

// Extended keys become the command they stand for; any other extended key is no key at all.
Key translateExtended(const Key& k) {
    if (k.kind != Key::Kind::Extended) return k;
    switch (k.code) {
        case scan::Up: return Key::ch('8');
        case scan::Left: return Key::ch('4');
        case scan::Right: return Key::ch('6');
        case scan::Down: return Key::ch('2');
        case scan::Ins: return Key::ch('0');
        default: return Key::none();
    }
}

// Surprise: the computer side stays surprised for a whole number of minutes from min to max.
// INT(r x n) + 1 is worked in double and never held in an int: the answers may be any number a
// float can hold, so n may pass the range of an int, even that of a float (-3E38 to 3E38).
void enterSurprise(Game& g) {
    const double lo = std::nearbyint(
        g.con.inputNumber("Enter minimum number of minutes of suprise: ", false));
    const double hi = std::nearbyint(
        g.con.inputNumber("Enter maximum number of minutes of suprise: ", false));
    const double n = hi - lo + 1;
    const double r = g.rnd.next();
    const double minutes = (lo - 1) + (std::floor(r * n) + 1);
    g.s.surpriseMinutes = static_cast<float>(
        std::clamp(minutes, 0.0, static_cast<double>(std::numeric_limits<float>::max())));
}

// Help page 1, and page 2 after "M". The key that ends a page waits in pendingKey for the prompt.
void showHelp(Game& g) {
    Console& con = g.con;
    static constexpr std::string_view page1[] = {
        "H  Order new Course",   "E  Order new Speed",    "T  List of Targets",
        "B  List of friendly Ships", "S  Status Display", "+  Increase Map scale",
        "-  Decrease Map scale", "N  New Map Scale",      "0  Done",
        "X  Switch Sides",       "*  Fire Torpedoes",     "Arrow keys fire guns",
    };
    static constexpr std::string_view page2[] = {
        "I  Set Suprise",           "M  Map (CGA only)",    "A  Ship Data",
        "U  Friendly Torpedo Data", "W  Enemy Torpedo Data", "5  Ship Status (All)",
        "Q  Save Game",             "Press any key",
    };

    clearStatusPanel(g, 1);
    con.resetTextWindow();
    int row = 9;
    for (std::string_view line : page1) {
        con.locate(row++, 54);
        con.print(line);
    }
    con.locate(22, 54);
    con.print("Press 'M' for more");
    g.s.pendingKey = con.waitKey();
    if (!upperKey(g.s.pendingKey).isChar('M')) return;

    clearStatusPanel(g, 1);
    con.resetTextWindow();
    row = 9;
    for (std::string_view line : page2) {
        con.locate(row++, 54);
        con.print(line);
    }
    g.s.pendingKey = con.waitKey();
}

// "Q": the battle is saved, then the players say whether they go on.
Next saveAndAsk(Game& g) {
    saveGame(g);
    const std::string answer = g.con.inputLine("Continue game", true);
    if (!answer.empty() && std::toupper(static_cast<unsigned char>(answer[0])) == 'Y') {
        return Next::Reprompt;
    }
    g.s.endAfterSave = true;
    return Next::EndTurn;
}

// After an information screen: its key either is dispatched at once or waits for the prompt,
// which returnFromInfoScreen has already prepared with the status display.
Next afterInfoScreen(BattleState& s) {
    if (!s.dispatchNow) return Next::Head;
    s.dispatchNow = false;
    s.commandKey = s.pendingKey;
    s.pendingKey = Key::none();
    return Next::Dispatch;
}

// Carries out commandKey (already translated and in upper case) by the key table.
Next dispatchKey(Game& g) {
    BattleState& s = g.s;
    Console& con = g.con;
    const Key key = s.commandKey;
    const int c = key.kind == Key::Kind::Char ? key.code : -1;
    switch (c) {
        case 'H': orderCourse(g); return Next::Head;
        case 'E': orderSpeed(g); return Next::Head;
        case '8': return gunOrderAt(g, 1);
        case '2': return gunOrderAt(g, 2);
        case '6': return gunOrderAt(g, 3);
        case '4': return gunOrderAt(g, 4);
        case 'G': {
            printPromptLine(g, "Press arrow key for turrets to assign:");
            s.assignMode = 1;
            const Key next = translateExtended(readCommandKey(con));
            if (next.empty()) return Next::Reprompt;
            s.commandKey = upperKey(next);
            return Next::Dispatch;
        }
        case 'F': fireAssignedGroups(g); return Next::Head;
        case '0': fireAssignedGroups(g); return Next::EndTurn;
        case 'X':
            switchSides(s);
            if (g.events) g.events->sidesSwitched(s);
            return Next::EndTurn;
        case 'T': listContacts(g, 'T'); return Next::Head;
        case 'B': listContacts(g, 'B'); return Next::Head;
        case 'S': return Next::StatusThenHead;
        case '*': fireTorpedoes(g); return Next::Head;
        case '+':
        case '-':
            if (c == '+') {
                s.mapScale = s.mapScale * 1.4f;
            } else {
                s.mapScale = s.mapScale / 1.4f;
            }
            drawTacticalMap(g);
            clearPromptWindow(g);
            return Next::Head;
        case 'N': enterMapScale(g); return Next::StatusThenHead;
        case 'M':
            if (s.displayMode == 1) {
                s.displayMode = 6;
                drawTacticalMap(g);
            }
            return Next::StatusThenHead;
        case 'I': enterSurprise(g); return Next::Head;
        case 'A':
            con.resetTextWindow();
            con.cls();
            showShipData(g, s.currentShip);
            waitForCommandKey(g);
            returnFromInfoScreen(g);
            return afterInfoScreen(s);
        case 'U': showTorpedoData(g, 'U'); return afterInfoScreen(s);
        case 'W': showTorpedoData(g, 'W'); return afterInfoScreen(s);
        case '5': showForceStatus(g); return afterInfoScreen(s);
        case 'Q': return saveAndAsk(g);
        case BATTLE_LOG_KEY: {
            // The screen comes back as it was; the key that closed the log is the next
            // command, unless it only closes (Esc, Enter, the space bar, Ctrl-P again).
            const Key closing = showBattleLog(g);
            if (!(closing.isChar(27) || closing.isChar(13) || closing.isChar(' ') ||
                  closing.isChar(BATTLE_LOG_KEY)))
                s.pendingKey = closing;
            return Next::ReadKey;
        }
        default: showHelp(g); return Next::StatusThenHead;
    }
}

}  // namespace

void switchSides(BattleState& s) {
    for (int i = 1; i <= s.count() && i <= MAX_SHIPS; ++i) {
        Ship& sh = s.ship(i);
        sh.side = 1 - sh.side;
    }
}

void waitForCommandKey(Game& g) {
    g.con.newline();
    printPromptLine(g, "Enter command:");
    g.s.pendingKey = g.con.waitKey();
}

void returnFromInfoScreen(Game& g) {
    BattleState& s = g.s;
    s.pendingKey = upperKey(s.pendingKey);
    const Key& k = s.pendingKey;
    if (k.kind == Key::Kind::Char && k.code != 0 &&
        std::string_view("UWA50GF").find(static_cast<char>(k.code)) != std::string_view::npos) {
        // Carried out at once by the prompt, with the information screen still showing.
        s.dispatchNow = true;
        return;
    }
    s.dispatchNow = false;
    showStatus(g);
}

void commandPrompt(Game& g) {
    BattleState& s = g.s;
    Console& con = g.con;
    s.dispatchNow = false;
    Next next = Next::Head;
    for (;;) {
        switch (next) {
            case Next::EndTurn:
                return;
            case Next::StatusThenHead:
                showStatus(g);
                [[fallthrough]];
            case Next::Head:
                setTextColour(g, 7);
                startOwnLine(g);
                [[fallthrough]];
            case Next::Reprompt:
                s.assignMode = 0;
                printPromptLine(g, "Enter Command");
                [[fallthrough]];
            case Next::ReadKey: {
                Key k;
                if (!s.pendingKey.empty()) {
                    k = s.pendingKey;
                    s.pendingKey = Key::none();
                } else {
                    k = readCommandKey(con);
                }
                k = translateExtended(k);
                if (k.empty()) {
                    next = Next::Reprompt;
                    continue;
                }
                s.commandKey = upperKey(k);
                break;
            }
            case Next::Dispatch:
                break;
        }
        next = dispatchKey(g);
    }
}

void runShipTurn(Game& g) {
    BattleState& s = g.s;
    s.turnSkipped = false;
    s.endAfterSave = false;
    if (s.currentShip < 1 || s.currentShip > MAX_SHIPS) {
        s.turnSkipped = true;
        return;
    }
    Ship& sh = s.ship(s.currentShip);
    if (sh.flotation == 0) {
        s.turnSkipped = true;
        return;
    }
    s.pendingKey = Key::none();

    if (sh.damage > 100) {
        // Out of action: no orders, and the wreck may founder. The draw is made whether or not the
        // ship is afloat, so the sequence of draws does not depend on grounding.
        const float r = g.rnd.next();
        if (sh.flotation < 500 && r < sh.damage / 10000) {
            if (sh.flotation > 0 && g.events) g.events->sunk(s, s.currentShip);
            sh.flotation = 0;
        }
        sh.maxSpeed = 0;
        return;
    }

    for (int k = 1; k <= GUN_GROUPS; ++k) {
        TurretGroup& tg = sh.guns[static_cast<size_t>(k)];
        tg.rateOfFire = std::fabs(tg.rateOfFire);
    }

    if (s.computerOpponent == 1 && sh.side == 1) {
        computerOrders(g, s.currentShip);
        return;
    }

    s.lastOrderedShip = s.currentShip;
    if (s.computerJustMoved == 1) {
        g.con.pause(1);
        s.computerJustMoved = 0;
    }
    g.con.logPromptWindowOnly(true);
    showStatus(g);
    commandPrompt(g);
    g.con.logPromptWindowOnly(false);
}

void endOfTurnCheck(Game& g) {
    BattleState& s = g.s;
    if (s.turnSkipped || s.currentShip < 1 || s.currentShip > MAX_SHIPS) return;
    Ship& sh = s.ship(s.currentShip);
    if (sh.flotation > 0) return;
    g.con.printLine(sh.name + "  sinks");
    g.con.beep();
    sh.flotation = 0;
    g.con.pause(2);
}

}  // namespace kv
