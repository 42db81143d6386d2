// What a DAW does before any window exists: make Xlib safe for several threads
// (the plug-in's framework talks to the display from threads of its own) and put
// in an error handler that carries on instead of Xlib's default, which ends the
// process. The framework installs neither outside a stand-alone application, and
// on a bare Xvfb display without a window manager some of the atoms it asks
// windows about do not exist.
#if defined(__linux__)
 #include <X11/Xlib.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }

const bool xlibReady = []
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
    return true;
}();
} // namespace
#endif
