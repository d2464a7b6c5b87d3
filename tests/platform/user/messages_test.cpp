// Messages: nested sends, posting order, peek filters, the priority of
// WM_PAINT and WM_TIMER, timers on the virtual clock, the quit message,
// translation and posting across threads.
#include <atomic>
#include <thread>

#include "tests/platform/user/fixture.h"

using namespace test_user;

TEST_F(UserTest, NestedSendsAreReentrantAndTracedWithTheirDepth) {
  HWND a = top("A");
  HWND b = top("B");
  on(a, WM_USER, [&](HWND, WPARAM wp, LPARAM, LRESULT *r) {
    *r = SendMessageA(b, WM_USER + 1, wp + 1, 0) + 100;
    return true;
  });
  on(b, WM_USER + 1, [&](HWND, WPARAM wp, LPARAM, LRESULT *r) {
    // Re-entering the first window from inside its own message works.
    *r = wp == 2 ? SendMessageA(a, WM_USER + 2, 0, 0) + static_cast<LRESULT>(wp) : 0;
    return true;
  });
  on(a, WM_USER + 2, [](HWND, WPARAM, LPARAM, LRESULT *r) {
    *r = 40;
    return true;
  });
  plat_trace_start();
  EXPECT_EQ(SendMessageA(a, WM_USER, 1, 0), 142);
  auto t = trace();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], (Entry{a, WM_USER, 1, 0, 0}));
  EXPECT_EQ(t[1], (Entry{b, WM_USER + 1, 2, 0, 1}));
  EXPECT_EQ(t[2], (Entry{a, WM_USER + 2, 0, 0, 2}));
}

TEST_F(UserTest, PostedMessagesComeFirstInFirstOut) {
  HWND a = top("A");
  for (WPARAM i = 0; i < 5; ++i) PostMessageA(a, WM_USER, i, 0);
  PostMessageA(nullptr, WM_APP, 9, 0);  // a thread message
  MSG m;
  for (WPARAM i = 0; i < 5; ++i) {
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.hwnd, a);
    EXPECT_EQ(m.wParam, i);
  }
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(UserTest, PeekFiltersByWindowRangeAndRemoval) {
  HWND a = top("A");
  HWND b = top("B");
  HWND ac = child(a, 0, 0, 10, 10);
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 2, 0, 0);
  PostMessageA(ac, WM_USER + 3, 0, 0);
  PostMessageA(a, WM_USER + 4, 0, 0);
  MSG m;
  struct Case {
    HWND hwnd;
    UINT first, last;
    UINT expect;  // 0: nothing
  };
  const Case cases[] = {
      {b, 0, 0, WM_USER + 2},
      {a, WM_USER + 3, WM_USER + 4, WM_USER + 3},  // a child's message counts for its parent
      {a, WM_USER + 4, WM_USER + 9, WM_USER + 4},
      {nullptr, WM_USER + 5, WM_USER + 9, 0},
      {b, WM_USER + 1, WM_USER + 1, 0},
  };
  for (const Case &c : cases) {
    BOOL got = PeekMessageA(&m, c.hwnd, c.first, c.last, PM_NOREMOVE);
    EXPECT_EQ(got != 0, c.expect != 0) << c.expect;
    if (got) {
      EXPECT_EQ(m.message, c.expect);
    }
  }
  // Without PM_REMOVE nothing left the queue; now take them by range.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 3));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 4));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  SetLastError(0);
  EXPECT_FALSE(PeekMessageA(&m, reinterpret_cast<HWND>(uintptr_t{0x12345}), 0, 0, PM_REMOVE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(UserTest, PaintAndTimerComeOnlyWhenNothingElseWaits) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  pump();  // the first paint
  SetTimer(w, 7, 50, nullptr);
  plat_clock_advance(60);
  InvalidateRect(w, nullptr, TRUE);
  PostMessageA(w, WM_USER, 0, 0);
  std::vector<UINT> order;
  MSG m;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    order.push_back(m.message);
    DispatchMessageA(&m);  // the default WM_PAINT validates
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));  // the timer waits again
}

TEST_F(UserTest, UnvalidatedPaintRepeatsUntilValidated) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  pump();
  int paints = 0;
  on(w, WM_PAINT, [&](HWND h, WPARAM, LPARAM, LRESULT *) {
    if (++paints == 3) ValidateRect(h, nullptr);
    return true;
  });
  InvalidateRect(w, nullptr, FALSE);
  pump();
  EXPECT_EQ(paints, 3);
}

TEST_F(UserTest, TimersRunOnTheVirtualClock) {
  HWND w = top();
  DWORD start = GetTickCount();
  ASSERT_EQ(SetTimer(w, 1, 500, nullptr), 1u);
  MSG m;
  // Nothing else to do: the clock jumps to the timer.
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(GetTickCount() - start, 500u);
  EXPECT_EQ(static_cast<DWORD>(GetMessageTime()), GetTickCount());
  // Setting the same id again replaces the timer.
  SetTimer(w, 1, 200, nullptr);
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(GetTickCount() - start, 700u);
  EXPECT_TRUE(KillTimer(w, 1));
  EXPECT_FALSE(KillTimer(w, 1));
  // A thread timer with a procedure calls it on dispatch.
  static int fired = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 100, [](HWND, UINT msg, UINT_PTR, DWORD) {
    if (msg == WM_TIMER) ++fired;
  });
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  DispatchMessageA(&m);
  EXPECT_EQ(fired, 1);
  KillTimer(nullptr, id);
  // Timers die with their window.
  SetTimer(w, 2, 10, nullptr);
  DestroyWindow(w);
  plat_clock_advance(100);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  // Sleep moves the virtual clock.
  DWORD before = GetTickCount();
  Sleep(250);
  EXPECT_EQ(GetTickCount() - before, 250u);
}

TEST_F(UserTest, QuitEndsGetMessageAfterPostedMessages) {
  HWND w = top();
  PostMessageA(w, WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG m;
  EXPECT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(UserTest, TranslateMessagePostsCharactersFromKeyDowns) {
  HWND w = top("W", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  pump();
  ASSERT_EQ(GetFocus(), w);
  plat_trace_start();
  plat_inject_key(VK_SHIFT, TRUE);
  plat_inject_key('A', TRUE);
  plat_inject_key('A', FALSE);
  plat_inject_key(VK_SHIFT, FALSE);
  plat_inject_key(VK_MENU, TRUE);
  plat_inject_key('X', TRUE);
  plat_inject_key('X', FALSE);
  plat_inject_key(VK_MENU, FALSE);
  pump();
  std::vector<std::pair<UINT, WPARAM>> got;
  for (const Entry &e : trace()) got.emplace_back(e.msg, e.wp);
  std::vector<std::pair<UINT, WPARAM>> want = {
      {WM_KEYDOWN, VK_SHIFT},     {WM_KEYDOWN, 'A'},        {WM_CHAR, 'A'},          {WM_KEYUP, 'A'},
      {WM_KEYUP, VK_SHIFT},       {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'},    {WM_SYSCHAR, 'x'},
      {WM_SYSCOMMAND, SC_KEYMENU},  // the default answer to Alt with a character: a mnemonic of the menu
      // Alt released after another key is a plain key-up: only Alt tapped
      // alone comes as WM_SYSKEYUP.
      {WM_SYSKEYUP, 'X'},         {WM_KEYUP, VK_MENU}};
  EXPECT_EQ(got, want);
}

TEST_F(UserTest, PostFromAnotherThreadWakesABlockedGetMessage) {
  HWND w = top();
  plat_clock_use_real();
  std::thread poster([w] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostMessageA(w, WM_USER, 11, 0);
  });
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  poster.join();
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  EXPECT_EQ(m.wParam, 11u);
}

TEST_F(UserTest, SendFromAnotherThreadRunsOnTheOwningThread) {
  HWND w = top();
  std::thread::id owner = std::this_thread::get_id();
  std::thread::id ran_on;
  on(w, WM_USER, [&](HWND, WPARAM wp, LPARAM, LRESULT *r) {
    ran_on = std::this_thread::get_id();
    *r = static_cast<LRESULT>(wp * 2);
    return true;
  });
  plat_clock_use_real();
  std::atomic<LRESULT> result{0};
  std::thread sender([&] { result = SendMessageA(w, WM_USER, 21, 0); });
  // The owning thread answers the send while it waits for messages.
  PostMessageA(w, WM_NULL, 0, 0);
  while (result == 0) {
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    std::this_thread::yield();
  }
  sender.join();
  EXPECT_EQ(result, 42);
  EXPECT_EQ(ran_on, owner);
}

TEST_F(UserTest, PostsAndSendsFromManyThreadsAllArriveOnTheOwningThread) {
  HWND w = top();
  constexpr int kThreads = 4, kPosts = 200, kSends = 50;
  std::thread::id owner = std::this_thread::get_id();
  int sent = 0, posted = 0;
  bool elsewhere = false;
  on(w, WM_USER, [&](HWND, WPARAM wp, LPARAM, LRESULT *r) {
    elsewhere |= std::this_thread::get_id() != owner;
    ++sent;
    *r = static_cast<LRESULT>(wp + 1);
    return true;
  });
  on(w, WM_APP, [&](HWND, WPARAM, LPARAM, LRESULT *) {
    ++posted;
    return true;
  });
  plat_clock_use_real();
  std::atomic<int> answered{0}, finished{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        PostMessageA(w, WM_APP, static_cast<WPARAM>(t), i);
        if (i % (kPosts / kSends) == 0 && SendMessageA(w, WM_USER, static_cast<WPARAM>(i), 0) == i + 1) ++answered;
      }
      ++finished;
    });
  while (finished < kThreads || posted < kThreads * kPosts) {
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
    else
      std::this_thread::yield();
  }
  for (auto &t : threads) t.join();
  EXPECT_EQ(answered, kThreads * kSends);
  EXPECT_EQ(sent, kThreads * kSends);
  EXPECT_EQ(posted, kThreads * kPosts);
  EXPECT_FALSE(elsewhere);
}

TEST_F(UserTest, WindowDestroyedWhileAnotherThreadPostsAndSendsToIt) {
  HWND w = top();
  on(w, WM_USER, [](HWND, WPARAM, LPARAM, LRESULT *r) {
    *r = 7;
    return true;
  });
  plat_clock_use_real();
  std::atomic<bool> sending{false};
  std::atomic<int> answers{0};
  std::atomic<LRESULT> after = -1;
  std::thread other([&] {
    // Keeps posting and sending until the window is gone; a send waiting
    // when it goes returns 0, and so does one made afterwards.
    for (;;) {
      if (!PostMessageA(w, WM_APP, 0, 0)) {
        after = SendMessageA(w, WM_USER, 0, 0);
        return;
      }
      sending = true;
      if (SendMessageA(w, WM_USER, 0, 0) == 7) ++answers;
    }
  });
  // The window takes some posts, then goes while the other thread is at it.
  int taken = 0;
  while (taken < 20) {
    MSG m;
    if (sending && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_APP) ++taken;
      DispatchMessageA(&m);
    } else {
      std::this_thread::yield();
    }
  }
  DestroyWindow(w);
  other.join();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_GE(answers, 19);
  EXPECT_EQ(after, 0);
}
