#pragma once

class TForm1;

namespace vorlund::mainmenu {

// Gives the main window its context menu (right-click outside the button, or the Menu key), the
// menu items' shortcuts and the tooltips on digits and plot. Call once, after the window is created;
// what it adds lives and dies with the window, and nothing shows until the user asks for it.
void AttachMainMenu(TForm1& form);

}  // namespace vorlund::mainmenu
