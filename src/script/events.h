// Event requests (menu, key, timer) and their entry.
#pragma once

struct Engine;

// Turns the menu, key and timer event requests off (the end commands).
void ClearEventRequests(Engine& e);
