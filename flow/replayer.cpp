// The replayer: the recorded keys and seeds given back, the state checked at every minute.
#include "flow/replayer.h"

#include "flow/battle_checksum.h"

namespace kv {

std::string Replayer::cause() const {
    if (rec_.programVersion != KV_VERSION) return "the rules have changed since it was recorded";
    return "it was recorded by this version, so the recording was edited or the program built "
           "otherwise";
}

// nextKey_ counts the keys already handed out, so "at key 214" means 214 keys were typed.
std::string Replayer::where() const {
    return "at key " + std::to_string(nextKey_) + ", in " + pos_.label();
}

Key Replayer::nextKey() {
    // The keys are used up. For a complete recording with checks on, the program wanting another
    // key is a Mismatch. Otherwise (cut short, or checks off) the recording simply ends.
    if (nextKey_ >= rec_.keys.size()) {
        if (rec_.complete && checkSums_)
            throw ReplayStop(ReplayStop::Reason::Mismatch,
                             "replay no longer matches the recording: its keys run out " + where() +
                                 " (" + cause() + ")");
        throw ReplayStop(ReplayStop::Reason::RecordingEnds,
                         std::string(rec_.cutShort ? "recording is cut short " : "recording ends ") +
                             where());
    }
    // Each key goes to the rerecorder as it is given, so a new recording gets exactly the keys
    // used.
    const Key k = rec_.keys[nextKey_++];
    if (rerecord_) rerecord_->key(k);
    return k;
}

void Replayer::check(const Checkpoint& got) {
    // Every checkpoint is used up while the program still reaches checked points.
    if (nextCheckpoint_ >= rec_.checkpoints.size()) {
        // A recording cut short has nothing more to compare; a whole one must match throughout.
        if (rec_.complete && checkSums_)
            throw ReplayStop(ReplayStop::Reason::Mismatch,
                             "replay no longer matches the recording: it goes on past its end " +
                                 where() + " (" + cause() + ")");
        return;
    }
    const Checkpoint& want = rec_.checkpoints[nextCheckpoint_++];
    // With checks off the entry is still consumed without comparison, so later entries stay
    // aligned with the points the program reaches.
    if (!checkSums_ || got.kind == Checkpoint::Kind::Seed) return;
    if (want.kind == got.kind && want.battle == got.battle && want.minute == got.minute &&
        want.value == got.value)
        return;
    std::string what;
    // A differing kind, battle or minute means the runs are at different points. Example: the
    // recording holds Over for battle 1 at minute 30, but the program reaches minute 31, giving
    // "the battle ended in the recording". Otherwise only the value differs.
    if (want.kind != got.kind || want.battle != got.battle || want.minute != got.minute) {
        what = want.kind == Checkpoint::Kind::Over ? "the battle ended in the recording"
                                                   : "the recording was at another point";
    } else {
        what = "state " + hexDigits(got.value, 16) + ", recorded " + hexDigits(want.value, 16);
    }
    const std::string point = got.kind == Checkpoint::Kind::Minute
                                  ? "minute " + std::to_string(got.minute)
                                  : "the end of the battle (minute " + std::to_string(got.minute) + ")";
    // The battle is named only from the second one on.
    const std::string battle = got.battle > 1 ? " of battle " + std::to_string(got.battle) : "";
    throw ReplayStop(ReplayStop::Reason::Mismatch,
                     "replay no longer matches the recording at " + point + battle + " (key " +
                         std::to_string(nextKey_) + ", " + what +
                         "): " + cause());
}

// pos_ moves to the new battle first, so where() in any error names it. The recorded seed replaces
// the program's, so the battle plays out as recorded.
uint64_t Replayer::battleSeed(uint64_t seed) {
    pos_.newBattle();
    if (nextCheckpoint_ >= rec_.checkpoints.size() ||
        rec_.checkpoints[nextCheckpoint_].kind != Checkpoint::Kind::Seed) {
        // No checkpoints left on an incomplete recording means it ends here. A complete recording
        // with checks on is a Mismatch. With checks off, the program's own seed is kept.
        if (nextCheckpoint_ >= rec_.checkpoints.size() && !rec_.complete)
            throw ReplayStop(ReplayStop::Reason::RecordingEnds,
                             std::string(rec_.cutShort ? "recording is cut short " : "recording ends ") +
                                 where());
        if (checkSums_)
            throw ReplayStop(ReplayStop::Reason::Mismatch,
                             "replay no longer matches the recording: a new battle begins " + where() +
                                 " where the recording has none");
    } else {
        seed = rec_.checkpoints[nextCheckpoint_++].value;
    }
    if (rerecord_) rerecord_->battleSeed(seed);
    return seed;
}

void Replayer::cyclePoint(Game& g, CyclePoint p) {
    // The position is updated before rerecording and checking, so where() and the checkpoint's
    // battle and minute describe this point.
    pos_.reached(g.s, p);
    if (rerecord_) rerecord_->cyclePoint(g, p);
    // Only order phases and battle ends are checkpoints; other points just move the position.
    if (p != CyclePoint::OrderPhase && p != CyclePoint::BattleOver) return;
    Checkpoint got;
    got.kind = p == CyclePoint::OrderPhase ? Checkpoint::Kind::Minute : Checkpoint::Kind::Over;
    got.battle = pos_.battle();
    got.minute = pos_.minute();
    // lastSum_ is stored before check() can throw, so finalChecksum gives the state where the
    // replay diverged.
    got.value = lastSum_ = battleChecksum(g.s, &g.rnd);
    check(got);
}

void Replayer::programEnded() {
    // Neither subtraction can go below zero, because both counters advance only while below their
    // sizes. This throws even when only checkpoints remain; the message then reads "with 0 of its
    // N keys unused". Example: 3 of 500 keys left gives "with 3 of its 500 keys unused".
    const size_t keysLeft = rec_.keys.size() - nextKey_;
    const size_t sumsLeft = rec_.checkpoints.size() - nextCheckpoint_;
    if (keysLeft == 0 && sumsLeft == 0) return;
    throw ReplayStop(ReplayStop::Reason::Mismatch,
                     "replay no longer matches the recording: the program ended " + where() +
                         " with " + std::to_string(keysLeft) + " of its " +
                         std::to_string(rec_.keys.size()) +
                         " keys unused (" + cause() + ")");
}

}  // namespace kv
