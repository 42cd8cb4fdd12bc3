// Events of a window, as the window-event listeners receive them.
#pragma once

namespace talmir {

enum class WindowEventKind { CloseRequested, Destroyed, Focused, Blurred, Resized, Moved };

struct WindowEvent {
  WindowEventKind kind;
};

}  // namespace talmir
