#include "tools/qa/AutoplayBot.h"

// The autoplay bot: its model of the rules, its picture of the screen, and the levels it plays.
//
// Index:
//   the bot's picture of the rules ........ ModelHolder, Matches, Group, Model, Scan, Sweep
//   watching the screen ................... RingsInSight, Picture, WaitUntilStill, TapWhenUsable
//   choosing and playing .................. MoveOnButton, ChooseMove, PlayLevel
//   runs and reports ...................... RunAutoplay, FormatLevelLine, FormatSummary

#include <algorithm>
#include <array>
#include <chrono>
#include <random>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/schedule/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "game/board/LevelContent.h"
#include "game/board/LevelParameters.h"
#include "game/board/Ring.h"
#include "game/powerups/SecondChance.h"
#include "game/progress/StoredKeys.h"
#include "game/sdk/OrvoSettings.h"
#include "tools/qa/Session.h"
#include "tools/qa/UiView.h"

namespace Main::Scripts::QA {

using Utilities::MatchColor;
using Utilities::RingHolderTipsType;

namespace {

// ---- the bot's picture of the rules ----

struct ModelHolder {
    std::vector<uint8_t> rings; // colour values, start end first
    RingHolderTipsType tips = RingHolderTipsType::BothOpen;

    bool StartOpen() const {
        return tips == RingHolderTipsType::BothOpen || tips == RingHolderTipsType::EndClosed;
    }
    bool EndOpen() const {
        return tips == RingHolderTipsType::BothOpen || tips == RingHolderTipsType::StartClosed;
    }
    // A ring of colour c can be put on: an open end whose outermost ring is c.
    bool Accepts(uint8_t c) const {
        if (rings.empty()) return false;
        return (StartOpen() && rings.front() == c) || (EndOpen() && rings.back() == c);
    }
};

bool Matches(const ModelHolder& a, const ModelHolder& b) {
    if (a.rings.empty() || b.rings.empty()) return false;
    return (a.StartOpen() && b.Accepts(a.rings.front())) || (a.EndOpen() && b.Accepts(a.rings.back()));
}

constexpr std::array<glm::ivec2, 4> kDirections = {glm::ivec2{1, 0}, glm::ivec2{-1, 0}, glm::ivec2{0, 1},
                                                   glm::ivec2{0, -1}};

struct Group {
    int base;
    std::vector<int> givers;
};

class Model {
public:
    Model(const BoardView& view, int32_t minAmount) : w_(view.width), h_(view.height), min_(minAmount) {
        active_.resize(view.cells.size());
        blocked_.resize(view.cells.size());
        cells_.resize(view.cells.size());
        for (size_t i = 0; i < view.cells.size(); ++i) {
            const CellView& c = view.cells[i];
            active_[i] = c.active;
            blocked_[i] = c.occupant == Occupant::Blocker;
            if (c.holder) cells_[i] = ToModel(*c.holder);
        }
    }

    static ModelHolder ToModel(const HolderView& v) {
        ModelHolder m;
        for (MatchColor c : v.rings)
            m.rings.push_back(static_cast<uint8_t>(c));
        m.tips = v.tips;
        return m;
    }

    bool Free(int i) const { return active_[i] && !blocked_[i] && !cells_[i]; }
    int FreeCells() const {
        int n = 0;
        for (size_t i = 0; i < cells_.size(); ++i)
            n += Free(static_cast<int>(i)) ? 1 : 0;
        return n;
    }
    int Index(int x, int y) const { return y * w_ + x; }

    /// Places a holder and plays out merge resolution as the bot understands it.
    void PlaceAndResolve(int cell, const ModelHolder& holder) {
        cells_[cell] = holder;
        bool afterPlacement = true;
        // Every chain either moves rings or ends resolution; the bound only guards the model.
        for (int round = 0; round < 256; ++round) {
            std::vector<std::vector<Group>> chains = Scan();
            if (chains.empty()) break;
            std::vector<Group> chain = std::move(chains.back()); // the chain found last plays first
            std::reverse(chain.begin(), chain.end());
            bool cut = false;
            for (const Group& g : chain) {
                for (int giver : g.givers) {
                    if (cells_[giver] && cells_[g.base]) PairStep(*cells_[giver], *cells_[g.base]);
                    if (afterPlacement) { // one pair step after a placement, then sweep and rescan
                        cut = true;
                        break;
                    }
                }
                if (cut) break;
            }
            afterPlacement = false;
            Sweep();
        }
    }

    int32_t blasted = 0;
    int32_t transferred = 0;

    /// How promising the board looks: colours gathered on few holders, few colours per holder.
    double Tidiness() const {
        double score = 0;
        for (const auto& h : cells_) {
            if (!h) continue;
            std::array<int, 6> counts{};
            for (uint8_t c : h->rings)
                ++counts[c];
            int distinct = 0;
            for (int n : counts) {
                if (n == 0) continue;
                ++distinct;
                const int capped = std::min(n, min_);
                score += capped * capped;
            }
            score -= 4.0 * distinct;
            if (h->tips == RingHolderTipsType::BothClosed) score -= 6;
        }
        return score;
    }

private:
    bool Matchable(int i) const { return active_[i] && cells_[i].has_value(); }

    void MatchedNeighbours(int i, std::vector<int>& out) const {
        out.clear();
        const int x = i % w_, y = i / w_;
        for (glm::ivec2 d : kDirections) {
            const int nx = x + d.x, ny = y + d.y;
            if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
            const int n = Index(nx, ny);
            if (!cells_[i] || !Matchable(n)) continue;
            if (Matches(*cells_[i], *cells_[n])) out.push_back(n);
        }
    }

    std::vector<std::vector<Group>> Scan() const {
        std::vector<std::vector<Group>> chains;
        std::vector<uint8_t> candidate(cells_.size(), 1), giver(cells_.size(), 0);
        std::vector<int> nbs, stack;
        for (int root = 0; root < static_cast<int>(cells_.size()); ++root) {
            std::vector<Group>* chain = nullptr;
            stack.assign(1, root);
            while (!stack.empty()) {
                const int base = stack.back();
                stack.pop_back();
                if (!candidate[base] || !Matchable(base)) continue;
                MatchedNeighbours(base, nbs);
                Group g{base, {}};
                for (int n : nbs)
                    if (candidate[n] && !giver[n]) g.givers.push_back(n);
                if (g.givers.empty()) continue;
                if (!chain) {
                    chains.emplace_back();
                    chain = &chains.back();
                }
                candidate[base] = 0;
                for (int n : g.givers)
                    giver[n] = 1;
                for (auto it = g.givers.rbegin(); it != g.givers.rend(); ++it)
                    stack.push_back(*it);
                chain->push_back(std::move(g));
            }
        }
        return chains;
    }

    void Pass(ModelHolder& a, ModelHolder& b, uint8_t c) {
        std::vector<uint8_t> run;
        if (a.StartOpen() && !a.rings.empty() && a.rings.front() == c) {
            while (!a.rings.empty() && a.rings.front() == c) {
                run.push_back(c);
                a.rings.erase(a.rings.begin());
            }
        } else {
            while (!a.rings.empty() && a.rings.back() == c) {
                run.push_back(c);
                a.rings.pop_back();
            }
        }
        if (b.StartOpen() && b.rings.front() == c)
            b.rings.insert(b.rings.begin(), run.begin(), run.end());
        else
            b.rings.insert(b.rings.end(), run.begin(), run.end());
        transferred += static_cast<int32_t>(run.size());
    }

    void PairStep(ModelHolder& a, ModelHolder& b) {
        if (a.rings.empty() || b.rings.empty()) return;
        const uint8_t s = a.rings.front(), e = a.rings.back();
        const bool sOk = b.Accepts(s), eOk = b.Accepts(e);
        if (a.tips == RingHolderTipsType::BothOpen && (sOk || eOk))
            Pass(a, b, sOk ? s : e);
        else if (a.StartOpen() && sOk)
            Pass(a, b, s);
        else if (a.EndOpen() && eOk)
            Pass(a, b, e);
    }

    void Sweep() {
        std::vector<int> nbs;
        for (int x = 0; x < w_; ++x) {
            for (int y = 0; y < h_; ++y) {
                const int i = Index(x, y);
                if (!Matchable(i)) continue;
                ModelHolder& h = *cells_[i];
                // Every colour is checked against the holder as it stands: the rings of one
                // colour leave only when their blast ends, after all its colours have started.
                MatchedNeighbours(i, nbs);
                if (!nbs.empty()) continue;
                std::array<int32_t, 6> counts{};
                for (uint8_t c : h.rings)
                    ++counts[c];
                for (uint8_t c = 0; c < 6; ++c) {
                    if (counts[c] < min_) continue;
                    h.rings.erase(std::remove(h.rings.begin(), h.rings.end(), c), h.rings.end());
                    blasted += counts[c];
                }
                if (h.rings.empty()) cells_[i].reset();
            }
        }
    }

    int w_, h_;
    int32_t min_;
    std::vector<uint8_t> active_, blocked_;
    std::vector<std::optional<ModelHolder>> cells_;
};

// Weights of the choice: a blasted ring is worth far more than any tidiness, an exchange more
// than a free cell.
constexpr double kWin = 1e7;
constexpr double kBlast = 1000;
constexpr double kTransfer = 12;
constexpr double kFreeCell = 20;
constexpr double kTidiness = 3;
constexpr double kFillsBoard = -1e6;

// ---- watching the screen ----

bool SameHolder(const std::optional<HolderView>& a, const std::optional<HolderView>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->rings == b->rings && a->tips == b->tips && a->pickPoint == b->pickPoint);
}

// Where every ring in sight is, in the order a search of the scene finds them. The rings are kept
// from frame to frame: the scene is searched again only once the hierarchy has changed (a ring
// taken from its pool or given back, moved to another holder, an object made or destroyed), and
// their places are read again only once anything has moved.
class RingsInSight {
public:
    const std::vector<glm::vec3>& Places() {
        const uint64_t hierarchy = engine::Transform::HierarchyRevision();
        if (!_found || hierarchy != _hierarchy) {
            _rings.clear();
            for (Ring* ring : engine::FindObjectsOfType<Ring>())
                _rings.emplace_back(ring);
            _hierarchy = hierarchy;
            _found = true;
            _read = false;
        }
        const uint64_t poses = engine::Transform::Revision();
        if (!_read || poses != _poses) {
            _places.clear();
            // nothing was destroyed since the search: every handle holds
            for (const engine::Handle<Ring>& ring : _rings)
                if (const Ring* r = ring.get()) _places.push_back(r->transform().position());
            _poses = poses;
            _read = true;
        }
        return _places;
    }

private:
    std::vector<engine::Handle<Ring>> _rings;
    std::vector<glm::vec3> _places;
    uint64_t _hierarchy = 0, _poses = 0;
    bool _found = false, _read = false;
};

// The picture the bot watches: the holders on the board and in the tray (their rings, caps and
// where they stand), where every ring in sight is (a ring sliding along its holder or jumping to
// the next one is moved frame by frame, not by a tween) and the bar's numbers.
struct Picture {
    BoardView board;
    LevelView level;
    std::vector<glm::vec3> rings;

    static Picture Of(const Session& session, RingsInSight& rings) {
        return Picture{ReadBoard(session.parts()), ReadLevel(session.parts()), rings.Places()};
    }

    bool operator==(const Picture& o) const {
        if (board.width != o.board.width || board.height != o.board.height ||
            board.cells.size() != o.board.cells.size() || board.tray.size() != o.board.tray.size())
            return false;
        for (size_t i = 0; i < board.cells.size(); ++i) {
            const CellView &a = board.cells[i], &b = o.board.cells[i];
            if (a.active != b.active || a.occupant != b.occupant || !SameHolder(a.holder, b.holder)) return false;
        }
        for (size_t i = 0; i < board.tray.size(); ++i)
            if (!SameHolder(board.tray[i], o.board.tray[i])) return false;
        return rings == o.rings && level.state == o.level.state && level.blasted == o.level.blasted &&
               level.goal == o.level.goal;
    }
};

// Runs frames until the screen is still as a player judges it: nothing animating, and the picture
// unchanged for stillSeconds; at most maxSeconds of game time. Returns whether it got still.
bool WaitUntilStill(Session& session, double stillSeconds, double maxSeconds) {
    const int needed = std::max(2, session.FramesFor(stillSeconds));
    const int maxFrames = std::max(1, session.FramesFor(maxSeconds));
    std::optional<Picture> last;
    RingsInSight rings;
    int still = 0;
    for (int i = 0; i < maxFrames; ++i) {
        session.engine().Frame();
        // Something is moving on screen: no need to look closer.
        if (engine::Tweens::TotalPlaying() > 0) {
            still = 0;
            last.reset();
            continue;
        }
        Picture now = Picture::Of(session, rings);
        still = last && *last == now ? still + 1 : 0;
        last = std::move(now);
        if (still >= needed) return true;
    }
    return false;
}

// Runs frames until the button `name` is shown, uncovered and usable (a result screen takes taps
// once it has faded in), at most maxSeconds; then taps it as a player would. Empty when it tapped,
// else why not.
std::string TapWhenUsable(Session& session, const std::string& name, double maxSeconds) {
    const int maxFrames = std::max(1, session.FramesFor(maxSeconds));
    std::string why;
    for (int i = 0; i <= maxFrames; ++i) {
        const UiTapTarget target = FindTapTarget(name);
        why = target.error;
        if (why.empty()) {
            const engine::GameObject* go = target.element.get();
            const auto* button = go ? go->GetComponent<engine::Button>() : nullptr;
            if (button && button->IsInteractable()) return session.TapUI(name);
            why = fmt::format("\"{}\" is not usable", name);
        }
        if (i < maxFrames) session.engine().Frame();
    }
    return why;
}

// The button a player presses after an attempt: continue after a win, retry after a loss, the top
// bar's restart for a level that did not end.
const char* MoveOnButton(const std::string& result) {
    if (result == "success") return "FullscreenSuccess/Card/ContinueButton";
    if (result == "fail") return "FullscreenFail/Card/RetryButton";
    return "InGameUI/RestartButton";
}

} // namespace

std::optional<BotMove> AutoplayBot::ChooseMove(const BoardView& board, int32_t ringsToGoal, const BotSettings& settings) {
    const Model start(board, settings.minAmountToBlast);
    std::optional<BotMove> best;
    for (size_t slot = 0; slot < board.tray.size(); ++slot) {
        if (!board.tray[slot]) continue;
        const ModelHolder holder = Model::ToModel(*board.tray[slot]);
        for (const CellView& cell : board.cells) {
            if (!cell.Free()) continue;
            Model m = start;
            m.PlaceAndResolve(m.Index(cell.cell.x, cell.cell.y), holder);
            const int freeAfter = m.FreeCells();
            double score =
                kBlast * m.blasted + kTransfer * m.transferred + kFreeCell * freeAfter + kTidiness * m.Tidiness();
            if (ringsToGoal > 0 && m.blasted >= ringsToGoal)
                score += kWin;
            else if (freeAfter == 0)
                score += kFillsBoard;
            if (!best || score > best->score) {
                best = BotMove{slot, cell.cell, score, m.blasted, m.transferred};
            }
        }
    }
    return best;
}

LevelOutcome AutoplayBot::PlayLevel(Session& session, const BotSettings& settings) {
    LevelOutcome out;
    const uint64_t firstFrame = engine::Time::frameCount();
    const double firstTime = engine::Time::timeAsDouble();
    const auto realStart = std::chrono::steady_clock::now();
    const double limit = firstTime + settings.maxLevelSeconds;
    int missed = 0; // moves in a row that did not land
    int idle = 0;   // looks in a row that found nothing to do

    // The bot goes by what is on screen only: it moves once the picture has come to rest (the
    // tray filled, the designer's holders standing, every chain played out), as a player would.
    WaitUntilStill(session, settings.stillSeconds, 60.0);
    while (engine::Time::timeAsDouble() < limit) {
        // The bot measures the levels as they are: a full board's second chance is declined (when
        // its "No thanks" can be pressed), and the level fails as it would without the offer.
        if (const auto* offer = engine::FindObjectOfType<UI::PowerUpUIs::SecondChance>(); offer && offer->IsShowing()) {
            if (std::string why = TapWhenUsable(session, "SecondChancePanel/Card/NoThanksButton", 10.0); !why.empty()) {
                engine::Log::Error("autoplay: cannot decline the second chance: " + why);
                break;
            }
            continue;
        }
        const BoardView board = ReadBoard(session.parts());
        const LevelView level = ReadLevel(session.parts());
        if (level.state != "playing") break;
        std::optional<BotMove> move = AutoplayBot::ChooseMove(board, level.goal - level.blasted, settings);
        if (!move) {
            // Nothing to place yet (the tray is being refilled) or nowhere to place it: look again
            // in a moment, as a player would.
            session.engine().RunFrames(session.FramesFor(0.25));
            if (++idle > 40) break;
            continue;
        }
        idle = 0;
        const glm::vec3 from = board.tray[move->slot]->pickPoint;
        const glm::vec3 to = board.At(move->cell.x, move->cell.y)->world;
        session.DragWorld(from, to, settings.moveFrames);
        const BoardView after = ReadBoard(session.parts());
        const CellView* target = after.At(move->cell.x, move->cell.y);
        const bool landed = (target && target->occupant != Occupant::None) ||
                            ReadLevel(session.parts()).state != "playing" ||
                            (move->slot < after.tray.size() && !after.tray[move->slot]);
        missed = landed ? 0 : missed + 1;
        if (missed > 3) break;
        WaitUntilStill(session, settings.stillSeconds, 120.0);
    }
    // Let the last blasts and the ring's flight finish, so the bar shows the final count.
    WaitUntilStill(session, settings.stillSeconds, 10.0);

    const LevelView level = ReadLevel(session.parts());
    out.result = level.state;
    if (out.result == "playing") out.result = (missed > 3 || idle > 40) ? "stuck" : "timeout";
    out.moves = level.moves;
    out.blasted = level.blasted;
    out.goal = level.goal;
    out.frames = engine::Time::frameCount() - firstFrame;
    out.simulatedSeconds = engine::Time::timeAsDouble() - firstTime;
    out.realMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - realStart).count();
    return out;
}

double HandshakeSeconds() {
    if (OrvoSDK::OrvoSettings::BaseUrl().empty()) return 0.0;
    // user, init and open: one after the other, each ended by its own time-out at the latest
    return 3.0 * OrvoSDK::OrvoSettings::RequestTimeoutSeconds();
}

AutoplayReport RunAutoplay(const AutoplayOptions& options, const std::function<void(const LevelOutcome&)>& onLevel) {
    AutoplayReport report;
    report.seed = options.seed ? *options.seed : static_cast<int32_t>(std::random_device{}() & 0x7fffffff);
    SessionOptions so;
    so.step = options.step;
    so.seed = report.seed;
    so.dataDir = options.dataDir;
    // Progress must outlive a level scene; without a directory it lives in memory for the run.
    so.inMemorySettings = true;
    Session session(so);
    CVVelk::Monetization::AdsSetup::Install(options.ads);

    auto broken = [&](const std::string& why) {
        engine::Log::Error("autoplay: " + why);
        LevelOutcome outcome;
        outcome.result = "error";
        outcome.reason = why;
        report.levels.push_back(outcome);
        if (onLevel) onLevel(outcome);
    };

    const auto realStart = std::chrono::steady_clock::now();
    uint64_t frames = 0;
    double moves = 0;
    // Without a chosen level the bot boots as the game does: the start scene, its start-up, then
    // the level scenes one after another, moved on by the panels' buttons.
    if (!options.level && !session.Boot()) {
        broken("the start scene could not be loaded (the game settings give no scene lists)");
        return report;
    }
    for (int i = 0; i < options.levels; ++i) {
        const auto loadStart = std::chrono::steady_clock::now();
        const uint64_t loadFrame = engine::Time::frameCount();
        const double loadTime = engine::Time::timeAsDouble();
        int32_t number = 0;
        std::string name;
        if (options.level) {
            name = *options.level;
            if (!session.LoadLevel("Autoplay " + name, [name] { return Managers::LevelContent::Load(name); })) {
                LevelOutcome outcome;
                outcome.result = "error";
                outcome.level = name;
                outcome.reason = "its content does not load (see the errors above)";
                report.levels.push_back(outcome);
                if (onLevel) onLevel(outcome);
                break; // content that does not load will not load next time either
            }
            session.engine().Frame();
        } else {
            // The start-up (at least 2 s, and the SDK's handshake, which ends at its own time-outs)
            // or the last tap brings the scene of the stored level.
            const double wait = options.levelSceneSeconds + (i == 0 ? HandshakeSeconds() : 0.0);
            if (!session.WaitForLevelScene(wait)) {
                broken(fmt::format("no level scene came up (the active scene is \"{}\")", session.ActiveScene()));
                break;
            }
            number = shell::StoredKeys::CurrentLevel();
            name = session.parts().name;
        }
        // A level without its parameters (a level parameter file that does not read gives no
        // rows) cannot start: every rule that asks for them fails, and the bot would only watch.
        if (std::optional<Managers::LevelContent> content = Managers::LevelContent::Load(name)) {
            try {
                (void)Managers::LevelParameters::FromContent(*content).LevelData();
            } catch (const Managers::LevelConfigError& e) {
                LevelOutcome outcome;
                outcome.result = "error";
                outcome.number = number;
                outcome.level = name;
                outcome.reason = e.what();
                report.levels.push_back(outcome);
                if (onLevel) onLevel(outcome);
                break; // the parameters will not read next time either
            }
        }
        LevelOutcome outcome = AutoplayBot::PlayLevel(session, options.bot);
        outcome.realMilliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
        outcome.frames = engine::Time::frameCount() - loadFrame;
        outcome.simulatedSeconds = engine::Time::timeAsDouble() - loadTime;
        outcome.number = number;
        outcome.level = name;
        frames += outcome.frames;
        moves += outcome.moves;
        if (outcome.result == "success") ++report.won;
        report.levels.push_back(outcome);
        if (onLevel) onLevel(outcome);
        if (options.level || i + 1 == options.levels) continue;
        // On to the next attempt as a player goes there: the result screen's button (or the
        // restart button of a level that did not end), which loads the scene of the stored level.
        const uint64_t built = session.levelBuilds();
        if (std::string why = TapWhenUsable(session, MoveOnButton(outcome.result), 10.0); !why.empty()) {
            broken("cannot move on: " + why);
            break;
        }
        const int maxFrames = session.FramesFor(30.0);
        for (int f = 0; f < maxFrames && session.levelBuilds() == built; ++f)
            session.engine().Frame();
        if (session.levelBuilds() == built) {
            broken(fmt::format("the tap on {} loaded no level scene", MoveOnButton(outcome.result)));
            break;
        }
    }
    // the run ends as the game ends: the last records are flushed and written
    session.End();
    report.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    if (!report.levels.empty()) report.meanMoves = moves / static_cast<double>(report.levels.size());
    if (report.realSeconds > 0) report.framesPerRealSecond = static_cast<double>(frames) / report.realSeconds;
    return report;
}

std::string FormatLevelLine(const LevelOutcome& o) {
    std::string head = o.number > 0 ? fmt::format("level {} {}", o.number, o.level) : fmt::format("level {}", o.level);
    if (!o.reason.empty()) return fmt::format("{}: {} ({})", head, o.result, o.reason);
    return fmt::format("{}: {}, {} moves, {}/{} rings, {:.1f} s simulated, {:.0f} ms", head, o.result, o.moves,
                       o.blasted, o.goal, o.simulatedSeconds, o.realMilliseconds);
}

std::string FormatSummary(const AutoplayReport& r) {
    return fmt::format("{} levels: {} won, mean {:.1f} moves, {:.0f} simulated frames per real second (seed {})",
                       r.levels.size(), r.won, r.meanMoves, r.framesPerRealSecond, r.seed);
}

} // namespace Main::Scripts::QA
