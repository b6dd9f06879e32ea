#pragma once
// A test that needs a real X server (mapping, focus, input as the server
// delivers it) runs twice. Started in the ordinary headless run, it starts an
// X server of its own (Xvfb, no window manager) and runs itself again, alone,
// in a program of its own on that server's display; that run's result is the
// test's result. The second run does the test's work, in this program's own
// widgets, with its input sent through the server (XTestInput).

namespace xvfbtest {

// True in the run on the X server, where the test goes on; false in the
// headless run, once the run on the server has ended (its failures reported).
bool OnOwnXServer();

}  // namespace xvfbtest
