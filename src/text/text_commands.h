// The bind tables of the text-window and selection commands.
#pragma once

#include <span>

#include "script/command_table.h"

std::span<const CommandBinding> TextCommandBindings();  // messages, the font, the text area, the wait mark, mes lib
std::span<const CommandBinding> SelectCommandBindings();
std::span<const CommandBinding> MenuCommandBindings();  // menus and the script's dialogs  // selections
