#pragma once
// Screens and files for the flow tests: a headless console over a fresh battle state, run in a
// fresh temporary directory that is the current directory for the test's lifetime.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/scenario_file.h"
#include "tests/support/headless_game.h"
#include "tests/support/temp_dir.h"

namespace kvtest {

using namespace kv;

class FlowTest : public ::testing::Test, public HeadlessGame {
protected:
    void SetUp() override { con.setFast(false); }

    static void writeFile(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string readFile(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }

    // A ship as the tests need it: afloat, undamaged, a single ship.
    static Ship ship(const std::string& name, float side, float flotation = 30, float damage = 0) {
        Ship sh;
        sh.name = name;
        sh.side = side;
        sh.flotation = flotation;
        sh.damage = damage;
        sh.shipsInGroup = 1;
        sh.length = 600;
        sh.beam = 60;
        sh.maxSpeed = 30;
        sh.damageFactor = 1;
        return sh;
    }
    void addShip(const Ship& sh) {
        s.shipCount += 1;
        s.ship(s.count()) = sh;
    }
    // Writes the ships added so far as a scenario file.
    void writeScenario(const std::string& fileName, const std::string& land = "NONE    ") {
        s.landFileName = land;
        const std::vector<uint8_t> bytes = encodeScenario(s, nullptr);
        std::ofstream(fileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string row(int r) const { return rowText(display, r); }
    // Row r from column c, trailing blanks removed.
    std::string at(int r, int c) const {
        std::string t = row(r).substr(static_cast<size_t>(c - 1));
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    }
    std::string screen() const { return screenText(display); }
    int pauses(int ms) const {
        int n = 0;
        for (const auto& e : backend.events())
            if (e.kind == HeadlessBackend::Event::Kind::Pause && e.b == ms) ++n;
        return n;
    }

private:
    TempDir dir_{"kvflow"};
};

}  // namespace kvtest
