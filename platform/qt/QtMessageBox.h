#pragma once
// The platform message box on screen: a Qt message box shown by the GUI
// thread, whichever thread asks.

// Installs the presenter behind PlatformMessageBox. Call once after the
// QApplication exists.
void InstallQtMessageBoxPresenter();
