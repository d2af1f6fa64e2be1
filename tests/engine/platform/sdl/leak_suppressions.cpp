// D-Bus, which SDL's audio and video start-up use when a session bus is
// reachable, keeps a connection buffer at exit; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
