// The hint's worker: it reads the solver's tables from the cache folder (or builds and keeps them
// there) when first wanted, then solves one board at a time, posting each answer to the window.
// The game's state is only ever touched on the window's thread; the worker sees copies.
#include "game/hint.h"

#include <atomic>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "game/board.h"
#include "game/game_state.h"
#include "game/game_text.h"
#include "game/hint_board.h"
#include "game/play.h"
#include "game/play_status.h"
#include "solver/search.h"

namespace {

enum class JobKind { Hint, Shortest };

struct Job {
    JobKind kind;
    solver::Cells cells, goal;
    Board board;          // the board it was asked for
    uint32_t gameNumber;  // the game it was asked in
    uint32_t hintNumber;  // counts the hints asked for
};

struct Answer {
    Job job;
    bool solved;
    int length;
    int firstMove;  // the solver's cell of the piece to slide; -1 when already solved
};

struct Worker {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::deque<Answer> answers;
    bool running = false;        // the thread has been started
    bool stopping = false;
    bool tablesReady = false;
    bool hintSearching = false;  // the latest hint asked for is queued or being looked for
    uint32_t hintNumber = 0;
    std::atomic<bool> cancelHint{false};
    std::atomic<bool> cancelShortest{false};
    std::atomic<bool> stop{false};
    platform::Window* window = nullptr;
    std::string tablesPath;
    std::thread thread;
};
Worker& W() {
    static Worker worker;
    return worker;
}

// Main-thread state: the game counted by starts, and what the title shows.
uint32_t gGameNumber = 0;
int gShortestLength = -1;  // of game gGameNumber; -1 while unknown

// On the worker: the tables from the cache when it holds sound ones, else built and kept there.
void LoadTables(solver::PatternTables* tables, const std::string& path, const std::atomic<bool>& stop) {
    std::vector<uint8_t> bytes;
    if (!path.empty() && platform::ReadFileBytes(path, solver::TableFileSize(), &bytes) &&
        solver::ParsePatternTables(std::move(bytes), tables) == solver::TableFileError::None)
        return;
    if (!solver::BuildPatternTables(tables, &stop)) return;
    if (!path.empty()) platform::ReplaceFileBytes(path, tables->file);
}

void RunWorker() {
    Worker& w = W();
    solver::PatternTables tables;
    LoadTables(&tables, w.tablesPath, w.stop);
    {
        std::lock_guard<std::mutex> hold(w.lock);
        w.tablesReady = tables.Ready();
    }
    platform::PostMessageFromAnyThread(w.window, kHintReadyMessage, 0, 0);
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> hold(w.lock);
            w.wake.wait(hold, [&] { return w.stopping || !w.jobs.empty(); });
            if (w.stopping) return;
            job = w.jobs.front();
            w.jobs.pop_front();
            (job.kind == JobKind::Hint ? w.cancelHint : w.cancelShortest).store(false);
        }
        solver::Solution solution;
        const std::atomic<bool>& cancel = job.kind == JobKind::Hint ? w.cancelHint : w.cancelShortest;
        const bool solved = tables.Ready() &&
                            solver::Solve(tables, job.cells, job.goal, &solution, &cancel) == solver::SolveResult::Solved;
        {
            std::lock_guard<std::mutex> hold(w.lock);
            if (w.stopping) return;
            w.answers.push_back(Answer{job, solved, solution.length, solution.moves.empty() ? -1 : solution.moves[0]});
        }
        platform::PostMessageFromAnyThread(w.window, kHintReadyMessage, 0, 0);
    }
}

void Submit(platform::Window* window, JobKind kind) {
    Worker& w = W();
    std::lock_guard<std::mutex> hold(w.lock);
    Job job{kind, {}, {}, gGame.board, gGameNumber, kind == JobKind::Hint ? ++w.hintNumber : 0};
    BoardProblem(gGame.board, gGame.blankHome, &job.cells, &job.goal);
    if (!w.running) {
        // The tables are wanted for the first time: the cache folder is asked for here, on the
        // window's thread, which alone reads the environment.
        const std::string folder = platform::CacheFolder();
        w.tablesPath = folder.empty() ? std::string() : folder + "/" + kHintTablesFileName;
        w.window = window;
        w.running = true;
        w.thread = std::thread(RunWorker);
    }
    if (kind == JobKind::Hint) w.hintSearching = true;
    w.jobs.push_back(job);
    w.wake.notify_one();
}

// The arrow key that slides the piece at `cell` into the gap next to it; 0 when not next to it.
uint32_t ArrowFor(const Board& board, CellPosition cell) {
    int32_t dx = 0, dy = 0;
    if (!FindGapNeighbour(board, cell.column, cell.row, &dx, &dy)) return 0;
    if (dx == -1) return VK_LEFT;
    if (dx == 1) return VK_RIGHT;
    return dy == -1 ? VK_UP : VK_DOWN;
}

bool SameBoard(const Board& a, const Board& b) {
    for (int i = 0; i < kBoardSize * kBoardSize; ++i)
        if (a.cells[i].homeColumn != b.cells[i].homeColumn || a.cells[i].homeRow != b.cells[i].homeRow) return false;
    return true;
}

}  // namespace

void RequestHint(platform::Window* window) {
    if (gGame.screen != GameScreen::Playing || gGame.moveInProgress) return;
    {
        Worker& w = W();
        std::lock_guard<std::mutex> hold(w.lock);
        if (w.hintSearching) return;
    }
    Submit(window, JobKind::Hint);
}

void RequestShortestLength(platform::Window* window) {
    ++gGameNumber;
    gShortestLength = -1;
    {
        // The last game's length, if still being looked for, is no longer wanted.
        Worker& w = W();
        std::lock_guard<std::mutex> hold(w.lock);
        for (auto it = w.jobs.begin(); it != w.jobs.end();) it = it->kind == JobKind::Shortest ? w.jobs.erase(it) : it + 1;
        w.cancelShortest.store(true);
    }
    Submit(window, JobKind::Shortest);
}

void CancelHintSearch() {
    Worker& w = W();
    std::lock_guard<std::mutex> hold(w.lock);
    if (!w.hintSearching) return;
    // One not started yet is simply taken away; one under way is stopped, and its answer (for a
    // board no longer on show) is not played. The next H may ask at once.
    for (auto it = w.jobs.begin(); it != w.jobs.end();) it = it->kind == JobKind::Hint ? w.jobs.erase(it) : it + 1;
    w.cancelHint.store(true);
    w.hintSearching = false;
}

void HandleHintReady(platform::Window* window) {
    std::deque<Answer> answers;
    {
        Worker& w = W();
        std::lock_guard<std::mutex> hold(w.lock);
        answers.swap(w.answers);
        for (const Answer& answer : answers)
            if (answer.job.kind == JobKind::Hint && answer.job.hintNumber == w.hintNumber) w.hintSearching = false;
    }
    for (const Answer& answer : answers) {
        if (answer.job.gameNumber != gGameNumber || !answer.solved) continue;
        if (answer.job.kind == JobKind::Shortest) {
            gShortestLength = answer.length;
            continue;
        }
        // A hint is played only on the board it was found for, and never during a slide.
        if (gGame.screen != GameScreen::Playing || gGame.moveInProgress || !SameBoard(answer.job.board, gGame.board) ||
            answer.firstMove < 0)
            continue;
        const uint32_t arrow = ArrowFor(gGame.board, SolverCellPosition(answer.firstMove));
        if (arrow != 0) HandleKey(window, arrow, 0);
    }
    ShowHintInTitle(window);
}

std::string HintTitleText() {
    Worker& w = W();
    std::lock_guard<std::mutex> hold(w.lock);
    if (!w.running) return {};
    if (!w.tablesReady) return GameText("Preparing the hints");
    if (gShortestLength < 0) return {};
    char text[128];
    std::snprintf(text, sizeof text, GameText("Shortest: %d"), gShortestLength);
    return text;
}

void ShowHintInTitle(platform::Window* window) {
    PlayStatus& status = CurrentPlayStatus();
    if (!status.active) return;
    const std::string text = HintTitleText();
    if (text == status.extra) return;
    status.extra = text;
    ShowPlayStatus(window);
}

void StopHintWorker() {
    Worker& w = W();
    {
        std::lock_guard<std::mutex> hold(w.lock);
        if (!w.running) return;
        w.stopping = true;
        w.stop.store(true);
        w.cancelHint.store(true);
        w.cancelShortest.store(true);
        w.wake.notify_one();
    }
    w.thread.join();
    std::lock_guard<std::mutex> hold(w.lock);
    w.running = false;
    w.stopping = false;
    w.stop.store(false);
    w.jobs.clear();
    w.answers.clear();
    w.hintSearching = false;
    w.tablesReady = false;
}
