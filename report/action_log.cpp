// The action log: what a player reads after the battle, and can paste where others read it.
#include "report/action_log.h"

#include <cstdio>

namespace kv {

std::string markdownText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '*' || c == '_' || c == '|' || c == '\\' || c == '`' || c == '[' || c == ']' ||
            c == '<' || c == '>' || c == '#')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string actionLog(const BattleRecord& b) {
    std::string out;
    // An empty scenario name gives the plain title "a battle", which needs no escaping.
    const std::string title = b.scenario.empty() ? "a battle" : markdownText(b.scenario);
    const std::string outcome = outcomeText(b);
    // The comma before the outcome is added only when outcomeText gave something, so for an
    // undecided battle the heading ends at the second side's label.
    out += "# After-action report: " + title + ", " + markdownText(sideLabel(b, 0)) +
           " against " + markdownText(sideLabel(b, 1)) + (outcome.empty() ? "" : ", ") +
           markdownText(outcome) + "\n\n";
    out += "- Scenario: " + title +
           (b.battle > 1 ? " (battle " + std::to_string(b.battle) + " of the recording)" : "") +
           "\n";
    for (int side = 0; side <= 1; ++side) {
        const std::string number = "Side " + std::to_string(side + 1);
        const std::string& sideName = b.sideName[static_cast<size_t>(side)];
        // A side still named by its default "Side N" is not named twice; any other name follows
        // the number after a colon.
        out += "- " + number + (sideName == number ? "" : ": " + markdownText(sideName));
        if (b.computerOpponent)
            out += side == b.computerSide ? " (commanded by the computer)"
                                          : " (commanded by the player)";
        std::string list;
        for (const ShipRecord& r : b.ships) {
            if (r.side != side) continue;
            list += (list.empty() ? "" : ", ") + markdownText(r.name);
            // A group of one ship gets no count; a group of 3 reads "Name (3 ships)".
            if (r.startShips > 1)
                list += " (" + std::to_string(static_cast<int>(r.startShips)) + " ships)";
        }
        out += ": " + (list.empty() ? std::string("no ships") : list) + "\n";
    }
    char vis[64];
    // Visibility of 999 or more reads "unlimited"; below that it is rounded to whole miles, so 7.6
    // reads "8 nautical miles".
    if (b.visibility >= 999)
        std::snprintf(vis, sizeof vis, "unlimited");
    else
        std::snprintf(vis, sizeof vis, "%.0f nautical miles", static_cast<double>(b.visibility));
    out += std::string("- Visibility: ") + vis + "\n";
    out += "- Minutes played: " + std::to_string(b.lastMinute) + "\n";
    out +=
        "- " +
        (b.ending.empty() ? std::string("The recording ends before the battle does.") : b.ending) +
        "\n";
    out += "- Outcome: " + (outcome.empty() ? std::string("not decided") : outcome) + "\n\n";

    out += "## Minute by minute\n";
    int minute = -1;
    for (const LogEntry& e : b.entries) {
        // A heading is written only when the minute changes from the entry before, so entries are
        // expected in minute order; a minute that came back after another would get a second
        // heading.
        if (e.minute != minute) {
            minute = e.minute;
            out += "\n### Minute " + std::to_string(minute) + "\n\n";
        }
        std::string text = e.text;
        // A line begins with a capital letter, whatever mark comes first.
        for (char& c : text) {
            if (c == '*' || c == '\\') continue;
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            break;
        }
        out += "- " + text + "\n";
    }
    // An empty entry list still leaves the "Minute by minute" heading, followed by this line.
    if (b.entries.empty()) out += "\nNothing happened that the log records.\n";

    out += "\n## Final report\n\n";
    out +=
        "| Ship | Side | Ships | Final damage or status | Shell hits given | Shell hits received "
        "| Torpedo hits given | Torpedo hits received | Rounds fired | Torpedoes fired |\n";
    // The six tally columns are aligned right.
    out += "|---|---|---|---|---:|---:|---:|---:|---:|---:|\n";
    // All of side 1's ships come first, then side 2's, each side in the order of b.ships.
    for (int side = 0; side <= 1; ++side) {
        for (const ShipRecord& r : b.ships) {
            if (r.side != side) continue;
            char ships[32];
            // The ships left are rounded to a whole number for the table.
            std::snprintf(ships, sizeof ships, "%.0f", static_cast<double>(r.shipsLeft));
            out += "| " + markdownText(r.name) + " | " + std::to_string(side + 1) + " | " + ships +
                   " | " + r.finalStatus + " | " + std::to_string(r.shellHitsGiven) + " | " +
                   std::to_string(r.shellHitsTaken) + " | " + std::to_string(r.torpedoHitsGiven) +
                   " | " + std::to_string(r.torpedoHitsTaken) + " | " +
                   std::to_string(r.roundsFired) + " | " + std::to_string(r.torpedoesFired) +
                   " |\n";
        }
    }
    return out;
}

}  // namespace kv
