// Uninstall inside our own process: never a batch file, never a copied
// executable. A request is kept until shutdown; then exactly what the
// manifest records goes (the desktop entries), and the writable directory
// when the player allowed it. The game directory and the engine stay.
#pragma once

struct Engine;

// uninstall_self and _uninstall_exit.
void RequestUninstall(Engine& e);
// The shutdown step: carries out a request. The number of entries removed.
int UninstallAtShutdown(Engine& e);
