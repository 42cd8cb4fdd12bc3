// The "zorva" URI scheme, which serves the embedded assets under "zorva://localhost".
#pragma once

#include <webkit2/webkit2.h>

namespace talmir::platform {

// Registers the scheme on `context` and marks it secure.
void register_app_scheme(WebKitWebContext* context);

}  // namespace talmir::platform
