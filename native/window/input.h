// The window's keyboard as its tests see it: what the window's own keys do, and the
// state of the modifiers and of the keys the window took.
#pragma once

// What Alt+Enter, Ctrl+F5 and Ctrl+F2 do: the window's own by default.
struct WindowKeyActions {
    void (*toggleFullscreen)();
    void (*saveScreenshot)();
    void (*togglePanel)();
};
// No modifier held, no key taken, and the window's own keys doing `actions`.
void InputReset(const WindowKeyActions& actions);
