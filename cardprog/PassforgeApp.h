#pragma once
// The tool's application object: it runs the main dialog modally and the
// program ends when the dialog closes.

class CPassforgeApp {
public:
    // Runs the start loop and then the main dialog. Returns the program's exit
    // status: 0 after the dialog closed, 1 when the worker gave up at start.
    int InitInstance();
};
