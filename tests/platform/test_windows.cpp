// The shared window and message-queue code on the headless backend: creation and destruction
// messages, queue order, the blocking and non-blocking reads, quit messages, placement messages
// and dispatch.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"

using namespace platform;

namespace {

// One call of the window procedure, kept by value so a test can inspect it after the window is
// gone.
struct Seen {
    Window* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    bool destroyedThen;  // what IsWindowDestroyed said while the message was handled
};

// Global because the window procedure is a plain function and cannot carry a pointer to the
// fixture. Creating a window already adds a WM_CREATE here, so many tests clear it before the step
// they examine.
std::vector<Seen> gSeen;
// What the procedure does besides recording; null: the default handling.
std::function<intptr_t(Window*, uint32_t, uintptr_t, intptr_t)> gHandler;

// Records before handling, so a message sent from inside another one's handling is listed after
// its cause: a WM_CLOSE that destroys the window gives WM_CLOSE, then WM_DESTROY.
intptr_t Procedure(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    gSeen.push_back(Seen{window, message, wParam, lParam, IsWindowDestroyed(window)});
    // A handler replaces the default handling altogether; one that wants the default for other
    // messages has to call DefWindowProc itself.
    if (gHandler) return gHandler(window, message, wParam, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

constexpr const char* kClass = "PlatformTestWindow";
// Tests compare GetWindowStyle with this value and pass it on to AdjustWindowRectEx.
constexpr uint32_t kStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

class WindowsTest : public ::testing::Test {
protected:
    // Starts each test with a reset backend, an empty record and no handler.
    void SetUp() override {
        headless::Reset();
        gSeen.clear();
        gHandler = nullptr;
        // Classes live as long as the program; the first test registers this one.
        static bool registered = RegisterWindowClass(kClass, CS_DBLCLKS, Procedure);
        // The static keeps the result of the first registration. Registering again in each SetUp
        // would return false, because a name is accepted once.
        ASSERT_TRUE(registered);
    }
    // Handlers may capture locals of the test body by reference. Those are gone when the body
    // returns, so the handler must not stay installed for a later message.
    void TearDown() override { gHandler = nullptr; }

    // WM_CREATE reaches Procedure before this returns, so a handler set earlier takes part in the
    // creation and can make the result null.
    Window* Make(int32_t x = 0, int32_t y = 0, int32_t width = 640, int32_t height = 720) {
        return CreateWindow(WS_EX_APPWINDOW, kClass, "Kamorin", kStyle, x, y, width, height);
    }

    std::vector<uint32_t> SeenMessages() const {
        std::vector<uint32_t> out;
        for (const Seen& seen : gSeen) out.push_back(seen.message);
        return out;
    }
};

// Builds an lParam with the low value in bits 0 to 15 and the high one in bits 16 to 31; Pack(3,
// 4) is 0x00040003. The halves are joined as unsigned 32-bit values, so on a 64-bit platform a
// high half of 0x8000 or more still gives a positive result.
intptr_t Pack(uint32_t low, uint32_t high) { return static_cast<intptr_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16)); }

TEST_F(WindowsTest, ClassesNeedANameAProcedureAndAreRegisteredOnce) {
    // SetUp has already taken this name, so even the same procedure is refused.
    EXPECT_FALSE(RegisterWindowClass(kClass, 0, Procedure));
    EXPECT_FALSE(RegisterWindowClass("", 0, Procedure));
    EXPECT_FALSE(RegisterWindowClass(nullptr, 0, Procedure));
    EXPECT_FALSE(RegisterWindowClass("NoProcedure", 0, nullptr));
    EXPECT_EQ(CreateWindow(0, "NeverRegistered", "x", kStyle, 0, 0, 10, 10), nullptr);
    // The failed creation above reached no procedure.
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(WindowsTest, CreationMessageIsHandledInsideCreationOnAUsableWindow) {
    Rect clientInside{};
    // Stays false if WM_CREATE arrives before the assignment to made, which shows that it is sent
    // from within CreateWindow.
    bool createdReturned = false;
    Window* made = nullptr;
    gHandler = [&](Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        if (message == WM_CREATE) {
            createdReturned = made != nullptr;
            EXPECT_TRUE(GetClientRect(window, &clientInside));
            // Messages can already be posted to it, and the style is the one asked for.
            EXPECT_TRUE(PostMessage(window, WM_USER, 7, 8));
            EXPECT_EQ(GetWindowStyle(window), kStyle);
        }
        return DefWindowProc(window, message, wParam, lParam);
    };
    // The handler captures made by reference, so it sees null for as long as this call is running.
    made = Make(0, 0, 640, 720);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(createdReturned);
    // WM_USER, posted during creation, is missing here because posting only queues it; the read
    // below finds it.
    ASSERT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_CREATE}));
    EXPECT_EQ(gSeen[0].window, made);
    EXPECT_EQ(clientInside.right, 640);
    EXPECT_EQ(clientInside.bottom, 720);
    Message message{};
    ASSERT_TRUE(PeekMessage(&message));
    EXPECT_EQ(message.window, made);
    EXPECT_EQ(message.message, WM_USER);
}

TEST_F(WindowsTest, CreationRefusedByTheProcedureGivesNoWindow) {
    gHandler = [](Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        // Returning -1 from WM_CREATE is how a procedure refuses its window.
        if (message == WM_CREATE) return -1;
        return DefWindowProc(window, message, wParam, lParam);
    };
    EXPECT_EQ(Make(), nullptr);
    // The refused window still gets WM_DESTROY, so a procedure can undo there what it began in
    // WM_CREATE.
    EXPECT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_CREATE, WM_DESTROY}));
}

TEST_F(WindowsTest, DestructionMessageIsHandledInsideDestructionWhileTheWindowStillStands) {
    Window* window = Make();
    ASSERT_NE(window, nullptr);
    Window* other = Make();
    ASSERT_NE(other, nullptr);
    // The two windows' messages alternate, so removing those of one has to pick them out from
    // around the other's.
    PostMessage(window, WM_USER, 1, 0);
    PostMessage(other, WM_USER, 2, 0);
    PostMessage(window, WM_LBUTTONUP, 0, Pack(3, 4));
    gSeen.clear();

    EXPECT_TRUE(DestroyWindow(window));
    ASSERT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_DESTROY}));
    // The procedure still saw a standing window during WM_DESTROY; the destroyed state is set
    // after that message has been handled.
    EXPECT_FALSE(gSeen[0].destroyedThen);
    // The pointer can still be asked about after destruction, which this and other tests rely on.
    EXPECT_TRUE(IsWindowDestroyed(window));
    EXPECT_FALSE(IsWindowDestroyed(other));

    // The window's queued messages went with it; the other window's stay; nothing new is accepted.
    EXPECT_FALSE(DestroyWindow(window));
    // A refused post returns false and adds nothing, so the queue now holds just the message
    // posted to other.
    EXPECT_FALSE(PostMessage(window, WM_USER, 5, 0));
    Message message{};
    ASSERT_TRUE(PeekMessage(&message));
    EXPECT_EQ(message.window, other);
    EXPECT_EQ(message.wParam, 2u);
    EXPECT_FALSE(PeekMessage(&message));
    EXPECT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_DESTROY}));
}

TEST_F(WindowsTest, CloseByDefaultDestroysTheWindow) {
    Window* window = Make();
    ASSERT_NE(window, nullptr);
    gSeen.clear();
    PostMessage(window, WM_CLOSE, 0, 0);
    Message message{};
    ASSERT_EQ(GetMessage(&message, window), 1);
    // The default handling of WM_CLOSE calls for destruction, and WM_DESTROY is sent inside that.
    // One dispatch therefore records two messages although only one was queued.
    DispatchMessage(&message);
    EXPECT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_CLOSE, WM_DESTROY}));
    EXPECT_TRUE(IsWindowDestroyed(window));
}

TEST_F(WindowsTest, MessagesComeOutInTheOrderPostedWhicheverWayTheyAreRead) {
    Window* a = Make();
    Window* b = Make();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    PostMessage(a, WM_USER, 1, 0);
    PostMessage(b, WM_USER, 2, 0);
    PostMessage(a, WM_USER, 3, 0);
    PostMessage(b, WM_USER, 4, 0);
    // The quit goes in before a's last message, so the queue is 1, 2, 3, 4, quit 9, 5.
    PostQuitMessage(9);
    PostMessage(a, WM_USER, 5, 0);

    Message message{};
    // A read filtered on b skips a's messages and leaves them where they were.
    ASSERT_EQ(GetMessage(&message, b), 1);
    EXPECT_EQ(message.wParam, 2u);
    ASSERT_EQ(GetMessage(&message, b), 1);
    EXPECT_EQ(message.wParam, 4u);
    // The quit message is for the whole thread: a filtered read takes it, and says so with 0.
    ASSERT_EQ(GetMessage(&message, b), 0);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.window, nullptr);
    // The exit code given to PostQuitMessage comes back as wParam.
    EXPECT_EQ(message.wParam, 9u);

    std::vector<uintptr_t> rest;
    while (PeekMessage(&message)) rest.push_back(message.wParam);
    // Taking 2, 4 and the quit from between them has not disturbed the order of a's messages.
    EXPECT_EQ(rest, (std::vector<uintptr_t>{1, 3, 5}));
}

TEST_F(WindowsTest, FilteredReadEndsWithMinusOneOnceItsWindowIsDestroyed) {
    Window* window = Make();
    Window* other = Make();
    ASSERT_NE(window, nullptr);
    PostMessage(other, WM_USER, 1, 0);
    // Destroyed with nothing queued for it and no quit pending, unlike the next test.
    DestroyWindow(window);
    Message message{};
    // No message can arrive for this window any more, so a blocking read has to end with -1
    // instead of waiting. It also leaves the other window's message alone.
    EXPECT_EQ(GetMessage(&message, window), -1);
    // The other window's message is still there for a read that wants it.
    ASSERT_EQ(GetMessage(&message, other), 1);
    EXPECT_EQ(message.wParam, 1u);
}

TEST_F(WindowsTest, FilteredReadStillTakesAQuitPostedBeforeItsWindowWasDestroyed) {
    // The destruction sequence posts the quit message from inside WM_DESTROY; the loop filtered on
    // the main window must see 0 (a clean end), not -1.
    gHandler = [](Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProc(window, message, wParam, lParam);
    };
    Window* window = Make();
    ASSERT_NE(window, nullptr);
    // First read: WM_CLOSE, returned as 1. Its dispatch destroys the window, and the WM_DESTROY
    // handler posts the quit. Second read: the window is gone but the quit is waiting, so the
    // result is 0.
    PostMessage(window, WM_CLOSE, 0, 0);
    Message message{};
    int32_t got;
    int32_t dispatched = 0;
    // Both ends are tested because -1 counts as true: a loop checking for non-zero alone would go
    // on dispatching an old message after its window was destroyed.
    while ((got = GetMessage(&message, window)) != 0 && got != -1) {
        DispatchMessage(&message);
        ++dispatched;
    }
    EXPECT_EQ(got, 0);
    // WM_CLOSE was the one message dispatched; WM_DESTROY was sent directly and never passed
    // through the loop.
    EXPECT_EQ(dispatched, 1);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(WindowsTest, QuitTakenByAPeekIsConsumed) {
    Window* window = Make();
    ASSERT_NE(window, nullptr);
    // Posted ahead of the window's message, so the peek meets the quit first.
    PostQuitMessage(4);
    PostMessage(window, WM_USER, 6, 0);
    Message message{};
    ASSERT_TRUE(PeekMessage(&message));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 4u);
    EXPECT_EQ(DispatchMessage(&message), 0);  // no window: nothing is called
    // A quit left in the queue would make this return 0; 1 shows that the peek removed it.
    ASSERT_EQ(GetMessage(&message, window), 1);
    EXPECT_EQ(message.message, WM_USER);
    EXPECT_EQ(message.wParam, 6u);
    EXPECT_FALSE(PeekMessage(&message));
    // WM_USER was read but never dispatched, so the procedure has seen nothing since creation.
    EXPECT_TRUE(gSeen.size() == 1 && gSeen[0].message == WM_CREATE);
}

TEST_F(WindowsTest, PlacementSendsMoveThenSizeBeforeItReturns) {
    Window* window = Make(0, 0, 640, 720);
    ASSERT_NE(window, nullptr);
    gSeen.clear();
    // Set right after SetWindowPos returns; the handler's check then fails for any message
    // arriving later.
    bool returned = false;
    Rect clientAtSize{};
    Point originAtMove{0, 0};
    gHandler = [&](Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        EXPECT_FALSE(returned);
        // Mapping the client point (0, 0) to the screen gives the window's position as it stands
        // while WM_MOVE is being handled.
        if (message == WM_MOVE) ClientToScreen(w, &originAtMove);
        if (message == WM_SIZE) GetClientRect(w, &clientAtSize);
        return DefWindowProc(w, message, wParam, lParam);
    };
    EXPECT_TRUE(SetWindowPos(window, HWND_TOP, 100, 0, 704, 576, SWP_SHOWWINDOW));
    returned = true;
    ASSERT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_MOVE, WM_SIZE}));
    // WM_MOVE carries the position, x in the low half and y in the high one; WM_SIZE carries width
    // and height the same way.
    EXPECT_EQ(gSeen[0].lParam, Pack(100, 0));
    EXPECT_EQ(gSeen[1].wParam, SIZE_RESTORED);
    EXPECT_EQ(gSeen[1].lParam, Pack(704, 576));
    // The record already held the new place and size when the messages were handled.
    EXPECT_EQ(originAtMove.x, 100);
    EXPECT_EQ(originAtMove.y, 0);
    EXPECT_EQ(clientAtSize.right, 704);
    EXPECT_EQ(clientAtSize.bottom, 576);
    Message message{};
    EXPECT_FALSE(PeekMessage(&message));  // sent, not posted
}

TEST_F(WindowsTest, PlacementFlagsChooseTheMessages) {
    struct Case {
        uint32_t flags;
        std::vector<uint32_t> messages;
    };
    // SWP_NOMOVE suppresses WM_MOVE and SWP_NOSIZE suppresses WM_SIZE; with neither flag both
    // come, the move first.
    const Case cases[] = {
        {SWP_NOMOVE, {WM_SIZE}},
        {SWP_NOSIZE, {WM_MOVE}},
        {SWP_NOMOVE | SWP_NOSIZE, {}},
        {0, {WM_MOVE, WM_SIZE}},
    };
    for (const Case& c : cases) {
        // The starting position and size differ from the requested ones in each value, so one that
        // a flag should have protected would show up as changed.
        Window* window = Make(5, 6, 70, 80);
        ASSERT_NE(window, nullptr);
        gSeen.clear();
        EXPECT_TRUE(SetWindowPos(window, HWND_TOP, 100, 0, 640, 720, c.flags));
        EXPECT_EQ(SeenMessages(), c.messages) << "flags " << c.flags;
        Rect client{};
        GetClientRect(window, &client);
        Point origin{0, 0};
        ClientToScreen(window, &origin);
        // A suppressed message also means an unchanged value: with SWP_NOMOVE the origin stays at
        // 5 although 100 was passed.
        bool moved = (c.flags & SWP_NOMOVE) == 0, sized = (c.flags & SWP_NOSIZE) == 0;
        EXPECT_EQ(origin.x, moved ? 100 : 5) << "flags " << c.flags;
        EXPECT_EQ(client.right, sized ? 640 : 70) << "flags " << c.flags;
        DestroyWindow(window);
    }
}

TEST_F(WindowsTest, PlacementPacksPositionsIntoSixteenBitHalves) {
    Window* window = Make();
    ASSERT_NE(window, nullptr);
    gSeen.clear();
    // Neither coordinate fits an unsigned 16-bit half as it is. -10 keeps its low bits 0xFFF6,
    // which read as a signed 16-bit value is -10 again; 70000 loses its upper part and becomes
    // 70000 - 65536 = 4464.
    EXPECT_TRUE(SetWindowPos(window, HWND_TOP, -10, 70000, 640, 720, SWP_NOSIZE));
    ASSERT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_MOVE}));
    EXPECT_EQ(gSeen[0].lParam, Pack(0xFFF6, 70000 & 0xFFFF));
}

TEST_F(WindowsTest, PlacementOfAMinimisedWindowSaysSoAndADestroyedOneFails) {
    Window* window = Make();
    ASSERT_NE(window, nullptr);
    // The minimised state is set through the headless backend, standing in for what a user would
    // do.
    headless::SetIconic(window, true);
    EXPECT_TRUE(IsIconic(window));
    gSeen.clear();
    EXPECT_TRUE(SetWindowPos(window, HWND_TOP, 100, 0, 640, 720, SWP_NOMOVE));
    ASSERT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_SIZE}));
    // The size message is still sent, but its wParam reports the minimised state where an ordinary
    // window gets SIZE_RESTORED.
    EXPECT_EQ(gSeen[0].wParam, SIZE_MINIMIZED);

    // A window destroyed by its move handler gets no size message.
    gSeen.clear();
    headless::SetIconic(window, false);
    gHandler = [](Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        // DestroyWindow sends WM_DESTROY from inside the move message, so when control returns to
        // SetWindowPos it must look at the window again before going on to the size.
        if (message == WM_MOVE) DestroyWindow(w);
        return DefWindowProc(w, message, wParam, lParam);
    };
    // Neither flag is set, so a surviving window would have received WM_SIZE too. The call still
    // reports success, because the window existed when it began.
    EXPECT_TRUE(SetWindowPos(window, HWND_TOP, 1, 2, 3, 4, 0));
    EXPECT_EQ(SeenMessages(), (std::vector<uint32_t>{WM_MOVE, WM_DESTROY}));
    EXPECT_FALSE(IsIconic(window));
    gSeen.clear();
    // Here the window is gone before the call, so it fails and sends nothing.
    EXPECT_FALSE(SetWindowPos(window, HWND_TOP, 100, 0, 640, 720, 0));
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(WindowsTest, TopmostAndShowFlagsReachTheWindow) {
    // Created without WS_VISIBLE, so it stays hidden until SWP_SHOWWINDOW.
    Window* window = CreateWindow(0, kClass, "hidden", WS_POPUP, 0, 0, 10, 10);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(headless::IsWindowVisible(window));
    // With SWP_NOMOVE and SWP_NOSIZE the four zeros are ignored; only the z-order and visibility
    // change.
    EXPECT_TRUE(SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW));
    EXPECT_TRUE(headless::IsWindowTopmost(window));
    EXPECT_TRUE(headless::IsWindowVisible(window));
    EXPECT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_FALSE(headless::IsWindowTopmost(window));
    // The top of the z-order leaves the topmost state alone; the bottom of it ends it.
    EXPECT_TRUE(SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(headless::IsWindowTopmost(window));
    EXPECT_TRUE(SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_FALSE(headless::IsWindowTopmost(window));
}

TEST_F(WindowsTest, DispatchOfAMessageForADestroyedWindowDoesNothing) {
    Window* window = Make();
    ASSERT_NE(window, nullptr);
    PostMessage(window, WM_LBUTTONUP, 0, Pack(10, 20));
    Message message{};
    // The message is copied out of the queue before the destruction, which can no longer remove
    // it. Dispatch itself has to notice that its window is gone.
    ASSERT_TRUE(PeekMessage(&message));
    DestroyWindow(window);
    gSeen.clear();
    EXPECT_EQ(DispatchMessage(&message), 0);
    EXPECT_TRUE(gSeen.empty());
    EXPECT_EQ(DispatchMessage(nullptr), 0);
}

TEST_F(WindowsTest, UserMessagePostedIsDispatchedWithItsParametersAndResult) {
    Window* window = Make();
    ASSERT_NE(window, nullptr);
    gSeen.clear();
    gHandler = [](Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        // The sum combines both parameters, so 40 + 2 = 42 proves that each arrived and that the
        // procedure's result is handed back by DispatchMessage.
        if (message == WM_USER) return static_cast<intptr_t>(wParam) + lParam;
        return DefWindowProc(w, message, wParam, lParam);
    };
    EXPECT_TRUE(PostMessage(window, WM_USER, 40, 2));
    EXPECT_TRUE(gSeen.empty());  // posted, not yet handled
    Message message{};
    ASSERT_EQ(GetMessage(&message, window), 1);
    EXPECT_EQ(message.message, WM_USER);
    EXPECT_EQ(DispatchMessage(&message), 42);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].window, window);
    EXPECT_EQ(gSeen[0].wParam, 40u);
    EXPECT_EQ(gSeen[0].lParam, 2);
}

TEST_F(WindowsTest, DispatchesAreRecordedForTestsInOrder) {
    Window* window = Make();
    ASSERT_NE(window, nullptr);
    PostMessage(window, WM_USER, 1, 0);
    PostMessage(window, WM_LBUTTONUP, 0, Pack(1, 2));
    Message message{};
    while (PeekMessage(&message)) DispatchMessage(&message);
    const auto& log = headless::Dispatched();
    // WM_CREATE is absent: it was sent straight to the procedure, while this log holds what went
    // through DispatchMessage.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].message, WM_USER);
    EXPECT_EQ(log[1].message, WM_LBUTTONUP);
    EXPECT_EQ(log[1].lParam, Pack(1, 2));
}

TEST_F(WindowsTest, ClientRectangleAndScreenPointsFollowTheWindow) {
    Window* window = Make(30, 40, 640, 720);
    ASSERT_NE(window, nullptr);
    Rect client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.left, 0);
    // Client coordinates start at zero wherever the window stands; its position of (30, 40) shows
    // only in ClientToScreen.
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 720);
    Point point{5, 6};
    ASSERT_TRUE(ClientToScreen(window, &point));
    // The window's origin is added to the point in place: 30 + 5 = 35 and 40 + 6 = 46.
    EXPECT_EQ(point.x, 35);
    EXPECT_EQ(point.y, 46);
    // The frame is the window manager's: the window size for a client size is that size.
    Rect frame{0, 0, 640, 720};
    EXPECT_TRUE(AdjustWindowRectEx(&frame, kStyle, false, WS_EX_APPWINDOW));
    EXPECT_EQ(frame.right - frame.left, 640);
    EXPECT_EQ(frame.bottom - frame.top, 720);
    DestroyWindow(window);
    // After destruction the geometry calls fail, and the window no longer counts as minimised
    // either.
    EXPECT_FALSE(GetClientRect(window, &client));
    EXPECT_FALSE(ClientToScreen(window, &point));
    EXPECT_FALSE(IsIconic(window));
}

}  // namespace
