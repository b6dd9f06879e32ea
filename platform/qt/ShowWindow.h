#pragma once
// Putting top-level windows on a display server as the programs need them.
//
// A display server maps a window and asks for its contents later, through the
// event loop; a frame's maximised state is only honoured by a window manager.
// A kiosk often runs neither a window manager nor, while a card or the
// election database is being worked on, the event loop.

class QWidget;

// Shows a main window over the whole of its screen: its geometry is the
// screen's, with or without a window manager, and its state maximised.
void ShowOverWholeScreen(QWidget& window);

// Shows a top-level window and returns once it is painted on the display
// server, so that a notice put up before work that blocks the event loop is
// seen while the work runs. Waits a bounded time for the window to be
// exposed; user input is not handled meanwhile.
void ShowPaintedNow(QWidget& window);
