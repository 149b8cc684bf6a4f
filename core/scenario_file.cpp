// Scenario and saved-game files: the little-endian layout, loading into a fresh state, and the
// save command, which replaces the old file only once the new one is safely on disk.
#include "core/scenario_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "core/files.h"
#include "core/game.h"

namespace kv {

namespace {

constexpr size_t HEADER_BYTES = 12;
constexpr size_t SHIP_BYTES = 200;
constexpr size_t GROUP_BYTES = 28;
constexpr size_t SPREAD_BYTES = 48;

static_assert(SHIP_BYTES == 20 + 14 * 2 + 5 * GROUP_BYTES + 4 + 4 + 2 + 2);
static_assert(SPREAD_BYTES == 12 * 4);

// Why a single from a file cannot be used in arithmetic, or nullptr.
const char* singleFault(float v) { return std::isfinite(v) ? nullptr : "is not a finite number"; }

// ---------------------------------------------------------------- reading

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool has(size_t n) const { return bytes_.size() - pos_ >= n; }
    size_t pos() const { return pos_; }

    int16_t i16() {
        const auto v = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return static_cast<int16_t>(v);
    }
    float single() {
        uint32_t u = 0;
        for (size_t k = 0; k < 4; ++k) u |= static_cast<uint32_t>(bytes_[pos_ + k]) << (8 * k);
        pos_ += 4;
        float f;
        std::memcpy(&f, &u, sizeof f);
        return f;
    }
    std::string text(size_t n) {
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
        pos_ += n;
        // NUL bytes pad like blanks; other control characters would reach the screen as they
        // stand, so they show as '?'.
        for (char& c : s) {
            const auto u = static_cast<unsigned char>(c);
            if (u == 0) c = ' ';
            else if (u < 32 || u == 127) c = '?';
        }
        return s;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

float tenths(int16_t v) { return static_cast<float>(v) / 10.0f; }
float hundredths(int16_t v) { return static_cast<float>(v) / 100.0f; }

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Thirteen stored values of a group block, in file order.
struct GroupBlock {
    int16_t v0, v1;          // turrets, gunsPerTurret (unscaled)
    int16_t rof;             // * 10
    int16_t v3;              // ammunition (unscaled)
    int16_t calibre;         // * 100
    int16_t tenthsV[6];      // maxRange .. magazines, * 10
    float single;            // shellWeight
    int16_t last;            // barrelLength (unscaled)
};

GroupBlock readGroup(Reader& r) {
    GroupBlock b{};
    b.v0 = r.i16();
    b.v1 = r.i16();
    b.rof = r.i16();
    b.v3 = r.i16();
    b.calibre = r.i16();
    for (int16_t& t : b.tenthsV) t = r.i16();
    b.single = r.single();
    b.last = r.i16();
    return b;
}

void toTurretGroup(const GroupBlock& b, TurretGroup& g) {
    g.turrets = b.v0;
    g.gunsPerTurret = b.v1;
    g.rateOfFire = tenths(b.rof);
    g.ammunition = b.v3;
    g.calibre = hundredths(b.calibre);
    g.maxRange = tenths(b.tenthsV[0]);
    g.sideArmor = tenths(b.tenthsV[1]);
    g.topArmor = tenths(b.tenthsV[2]);
    g.trainLeft = tenths(b.tenthsV[3]);
    g.trainRight = tenths(b.tenthsV[4]);
    g.magazines = tenths(b.tenthsV[5]);
    g.shellWeight = b.single;
    g.barrelLength = b.last;
}

void toTorpedoBattery(const GroupBlock& b, TorpedoBattery& t) {
    t.mounts = b.v0;
    t.tubesPerMount = b.v1;
    t.loaded = tenths(b.rof);
    t.reloads = b.v3;
    t.diameter = hundredths(b.calibre);
    t.warhead = tenths(b.tenthsV[0]);
    t.reloadRate = tenths(b.tenthsV[1]);
    t.lowSpeed = tenths(b.tenthsV[2]);
    t.lowRun = tenths(b.tenthsV[3]);
    t.highSpeed = tenths(b.tenthsV[4]);
    t.highRun = tenths(b.tenthsV[5]);
    t.mediumSpeed = b.single;
    t.mediumRun = b.last;
}

std::string numberText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

const char* const GROUP_NAMES[] = {"", "Fwd", "Aft", "Stbd", "Port", "torpedo"};

// ---------------------------------------------------------------- writing

class Writer {
public:
    explicit Writer(std::vector<std::string>* warnings) : warnings_(warnings) {}
    std::vector<uint8_t> bytes;

    void i16(int16_t v) {
        const auto u = static_cast<uint16_t>(v);
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    void single(float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(u >> (8 * k)));
    }
    void text(const std::string& s, size_t n) {
        for (size_t k = 0; k < n; ++k)
            bytes.push_back(static_cast<uint8_t>(k < s.size() ? s[k] : ' '));
    }
    // A whole number for a 16-bit field: clamped (never wrapped) when it does not fit, with
    // one warning naming the value.
    void whole(float product, float shown, const char* field) {
        constexpr float lo = std::numeric_limits<int16_t>::min();
        constexpr float hi = std::numeric_limits<int16_t>::max();
        float v = product;
        if (std::isnan(v)) {
            v = 0;
        } else if (v < lo) {
            v = lo;
        } else if (v > hi) {
            v = hi;
        }
        if (v != product && warnings_)
            warnings_->push_back(context + " " + field + " " + numberText(shown) +
                                 " does not fit its field");
        i16(static_cast<int16_t>(v));
    }
    void scaled(float value, float factor, const char* field) {
        whole(std::nearbyint(value * factor), value, field);
    }
    // The ship (and group) that the next fields belong to, for the warnings.
    std::string context;

private:
    std::vector<std::string>* warnings_;
};

void writeGroup(Writer& w, int16_t v0, int16_t v1, float rof, int16_t v3, float calibre,
                const float (&tenthsV)[6], float single, int16_t last,
                const char* const (&names)[8]) {
    w.i16(v0);
    w.i16(v1);
    w.scaled(rof, 10, names[0]);
    w.i16(v3);
    w.scaled(calibre, 100, names[1]);
    for (size_t k = 0; k < 6; ++k) w.scaled(tenthsV[k], 10, names[k + 2]);
    w.single(single);
    w.i16(last);
}

}  // namespace

// ---------------------------------------------------------------- decode

bool decodeScenario(std::span<const uint8_t> bytes, const std::string& fileLabel,
                    BattleState& out, std::string& error) {
    clearBattleState(out);
    auto fail = [&](const std::string& what) {
        error = fileLabel + ": " + what;
        clearBattleState(out);
        return false;
    };
    if (bytes.size() > MAX_SCENARIO_BYTES)
        return fail("file is too large (" + std::to_string(bytes.size()) + " bytes)");
    Reader r(bytes);
    if (!r.has(4)) return fail("file ends before the ship count");
    const float count = r.single();
    if (!std::isfinite(count) || count != std::floor(count))
        return fail("ship count " + numberText(count) + " is not a whole number");
    if (count < 1 || count > MAX_SHIPS)
        return fail("ship count " + numberText(count) + " is not 1 to " +
                    std::to_string(MAX_SHIPS));
    const int n = static_cast<int>(count);
    if (!r.has(8)) return fail("file ends inside the land file name");
    out.shipCount = count;
    out.landFileName = r.text(8);

    for (int i = 1; i <= n; ++i) {
        if (!r.has(SHIP_BYTES))
            return fail("file ends inside ship " + std::to_string(i) + " of " +
                        std::to_string(n));
        Ship& sh = out.ship(i);
        sh.name = rtrim(r.text(20));
        sh.length = tenths(r.i16());
        float* const scaledFields[] = {&sh.beam,     &sh.beltArmor,     &sh.deckArmor,
                                       &sh.flotation, &sh.maxSpeed,     &sh.turnRate,
                                       &sh.radar,     &sh.damage,       &sh.side,
                                       &sh.orderedCourse, &sh.orderedSpeed, &sh.damageFactor,
                                       &sh.shipsInGroup};
        for (float* f : scaledFields) *f = tenths(r.i16());
        for (int k = 1; k <= TORPEDO_GROUP; ++k) {
            const GroupBlock b = readGroup(r);
            if (const char* fault = singleFault(b.single))
                return fail("ship " + std::to_string(i) + ": " + GROUP_NAMES[k] +
                            (k == TORPEDO_GROUP ? " medium speed " : " shell weight ") + fault);
            if (k == TORPEDO_GROUP)
                toTorpedoBattery(b, sh.torpedoes);
            else
                toTurretGroup(b, sh.guns[static_cast<size_t>(k)]);
        }
        sh.x = r.single();
        sh.y = r.single();
        for (float v : {sh.x, sh.y})
            if (const char* fault = singleFault(v))
                return fail("ship " + std::to_string(i) + ": position " + fault);
        sh.course = static_cast<float>(r.i16());
        sh.speed = tenths(r.i16());
        // Values the other rules use as table indexes.
        if (sh.side != 0 && sh.side != 1)
            return fail("ship " + std::to_string(i) + ": side " + numberText(sh.side * 10) +
                        " is not 0 or 10");
        if (sh.turnRate < 0 && sh.turnRate != -1 && sh.turnRate != -2)
            return fail("ship " + std::to_string(i) + ": jammed rudder " +
                        numberText(sh.turnRate * 10) + " is not -10 or -20");
    }

    if (!r.has(2)) return fail("file ends before the spread count");
    const int spreads = r.i16();
    if (spreads < 0) return fail("spread count " + std::to_string(spreads) + " is negative");
    if (spreads > MAX_SPREADS)
        return fail("spread count " + std::to_string(spreads) + " is more than " +
                    std::to_string(MAX_SPREADS));
    for (int k = 1; k <= spreads; ++k) {
        if (!r.has(SPREAD_BYTES))
            return fail("file ends inside spread " + std::to_string(k) + " of " +
                        std::to_string(spreads));
        TorpedoSpread& t = out.spreads[static_cast<size_t>(k)];
        float* const fields[] = {&t.target, &t.speed,      &t.course, &t.endTime,
                                 &t.countAndDiameter, &t.x, &t.y,     &t.launchTime,
                                 &t.spreadAngle, &t.range, &t.bearing, &t.warhead};
        for (float* f : fields) {
            *f = r.single();
            if (const char* fault = singleFault(*f))
                return fail("spread " + std::to_string(k) + ": a value " + fault);
        }
        if (t.inUse() && (t.target != std::floor(t.target) || t.target < 1 || t.target > count))
            return fail("spread " + std::to_string(k) + ": target " + numberText(t.target) +
                        " is not a ship of this file");
    }
    return true;
}

// ---------------------------------------------------------------- encode

std::vector<uint8_t> encodeScenario(const BattleState& s, std::vector<std::string>* warnings) {
    Writer w(warnings);
    // A state always holds 1 to 50 ships; the count written never promises more records than
    // follow it.
    const float count = std::clamp(std::isnan(s.shipCount) ? 0.0f : std::floor(s.shipCount), 0.0f,
                                   static_cast<float>(MAX_SHIPS));
    const int n = static_cast<int>(count);
    w.bytes.reserve(HEADER_BYTES + SHIP_BYTES * static_cast<size_t>(n) + 2 +
                    SPREAD_BYTES * MAX_SPREADS);
    w.single(count);
    w.text(s.landFileName.empty() ? std::string(NO_LAND) : s.landFileName, 8);
    static const char* const gunNames[8] = {"rate of fire", "calibre",    "range",
                                            "side armour",  "top armour", "left train",
                                            "right train",  "magazines"};
    static const char* const torpedoNames[8] = {"torpedoes loaded", "diameter", "warhead",
                                                "reload rate",      "low speed", "low run",
                                                "high speed",       "high run"};
    for (int i = 1; i <= n; ++i) {
        const Ship& sh = s.ship(i);
        const std::string who = sh.name.empty() ? "ship " + std::to_string(i) : sh.name;
        w.text(sh.name, 20);
        // Length is cut to the tenth below, never rounded.
        w.context = who;
        w.whole(std::floor(sh.length * 10.0f), sh.length, "length");
        const std::pair<float, const char*> tenthsFields[] = {
            {sh.beam, "beam"},           {sh.beltArmor, "belt armour"},
            {sh.deckArmor, "deck armour"}, {sh.flotation, "flotation"},
            {sh.maxSpeed, "maximum speed"}, {sh.turnRate, "turn rate"},
            {sh.radar, "radar"},         {sh.damage, "damage"},
            {sh.side, "side"},           {sh.orderedCourse, "ordered course"},
            {sh.orderedSpeed, "ordered speed"}, {sh.damageFactor, "damage factor"},
            {sh.shipsInGroup, "ships in group"}};
        for (const auto& [v, what] : tenthsFields) w.scaled(v, 10, what);
        for (int k = 1; k <= GUN_GROUPS; ++k) {
            const TurretGroup& g = sh.guns[static_cast<size_t>(k)];
            const float t[6] = {g.maxRange,  g.sideArmor,  g.topArmor,
                                g.trainLeft, g.trainRight, g.magazines};
            w.context = who + " " + GROUP_NAMES[k];
            writeGroup(w, g.turrets, g.gunsPerTurret, g.rateOfFire, g.ammunition, g.calibre, t,
                       g.shellWeight, g.barrelLength, gunNames);
        }
        const TorpedoBattery& tb = sh.torpedoes;
        const float t[6] = {tb.warhead, tb.reloadRate, tb.lowSpeed,
                            tb.lowRun,  tb.highSpeed,  tb.highRun};
        w.context = who + " torpedo";
        writeGroup(w, tb.mounts, tb.tubesPerMount, tb.loaded, tb.reloads, tb.diameter, t,
                   tb.mediumSpeed, tb.mediumRun, torpedoNames);
        w.single(sh.x);
        w.single(sh.y);
        w.context = who;
        // Whole degrees; a course below 360 that rounds up to 360 is stored as 0 (north).
        const float wholeCourse = std::nearbyint(sh.course);
        w.scaled(wholeCourse == 360.0f && sh.course < 360.0f ? 0.0f : wholeCourse, 1, "course");
        w.scaled(sh.speed, 10, "speed");
    }
    int16_t inUse = 0;
    for (int k = 1; k <= MAX_SPREADS; ++k)
        if (s.spreads[static_cast<size_t>(k)].inUse()) ++inUse;
    w.i16(inUse);
    for (int k = 1; k <= MAX_SPREADS; ++k) {
        const TorpedoSpread& t = s.spreads[static_cast<size_t>(k)];
        if (!t.inUse()) continue;
        for (float v : {t.target, t.speed, t.course, t.endTime - s.battleTime,
                        t.countAndDiameter, t.x, t.y, t.launchTime - s.battleTime,
                        t.spreadAngle, t.range, t.bearing, t.warhead})
            w.single(v);
    }
    return std::move(w.bytes);
}

// ---------------------------------------------------------------- load

bool loadScenario(BattleState& s, const std::string& name, std::string& error) {
    const std::string label = upperCase(name) + ".KV";
    if (!isPlainFileName(name)) {
        error = label + ": not a file name in this directory";
        return false;
    }
    const auto found = findFileNoCase(".", name + ".kv");
    if (!found) {
        error = label + ": no such file";
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readWholeFile(*found, MAX_SCENARIO_BYTES, bytes, why)) {
        error = label + ": " + why;
        return false;
    }
    auto fresh = std::make_unique<BattleState>();
    if (!decodeScenario(bytes, label, *fresh, error)) return false;
    s.shipCount = fresh->shipCount;
    s.ships = std::move(fresh->ships);
    s.spreads = fresh->spreads;
    s.landFileName = std::move(fresh->landFileName);
    s.battleTime = 0;
    s.scenarioName = upperCase(name);
    return true;
}

// ---------------------------------------------------------------- save

namespace {

RenameFunction renameFunction = nullptr;

std::string systemError(int err) { return std::strerror(err); }

bool writeAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

RenameFunction setRenameFunction(RenameFunction f) {
    const RenameFunction old = renameFunction;
    renameFunction = f;
    return old;
}

bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    static std::atomic<unsigned> serial{0};

    // A new temporary file beside the target (created with the usual permissions).
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (dir / ("." + target.filename().string() + ".tmp" +
                       std::to_string(::getpid()) + "-" + std::to_string(serial++)))
                   .string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot create a file here (" + systemError(errno) + ")";
        return false;
    }
    // A replaced file keeps its permissions.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::fchmod(fd, old.st_mode & 07777);
    auto abandon = [&](const std::string& what, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        error = what + " (" + systemError(err) + ")";
        return false;
    };
    if (!writeAll(fd, bytes)) return abandon("cannot write", errno);
    if (::fsync(fd) != 0) return abandon("cannot write", errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon("cannot write", errno);
    errno = 0;
    const int renamed = renameFunction ? renameFunction(temp.c_str(), path.c_str())
                                       : std::rename(temp.c_str(), path.c_str());
    if (renamed != 0) return abandon("cannot replace " + target.filename().string(),
                                     errno != 0 ? errno : EIO);
    // Make the rename itself durable; a failure here leaves a complete file in either case.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace kv
