// Panels of text a host may draw over the game's picture: the engine's
// debug monitors. The engine gives the lines when the host asks; what the
// player does to a panel comes back as calls, which the engine only records
// and carries out on its next step, never inside the host's drawing.
#pragma once

#include <string>

class MonitorSource {
 public:
  virtual ~MonitorSource() = default;

  virtual int PanelCount() = 0;
  virtual bool PanelOpen(int panel) = 0;
  virtual const char* PanelTitle(int panel) = 0;  // ASCII
  // Called once before a frame asks for lines.
  virtual void BeginFrame() = 0;
  // The filter of a panel (UTF-8): only lines containing it are listed.
  virtual std::string Filter(int panel) = 0;
  virtual void SetFilter(int panel, const std::string& utf8) = 0;
  // The lines a panel lists and line k of them (UTF-8, one character
  // column a cell of a fixed-width font).
  virtual int ListedCount(int panel) = 0;
  virtual std::string ListedLine(int panel, int k) = 0;
  // The listed line the engine wants at the top (keys scrolled it), once;
  // -1 when it has not moved.
  virtual int TakeScrollRequest(int panel) = 0;
  // Whether listed line k shows something that changed on the last tick
  // (a variable's value); the host highlights it.
  virtual bool ListedLineChanged(int panel, int k) = 0;
  // Whether the panel has a "go to" field, and the listed line a text
  // typed there names (a variable's number), or -1.
  virtual bool HasGoTo(int panel) = 0;
  virtual int GoTo(int panel, const std::string& utf8) = 0;

  // The player: a left click on listed line k at character column `column`,
  // the panel's close box, a key (a virtual-key code) while it has the focus.
  virtual void Click(int panel, int k, int column) = 0;
  virtual void Close(int panel) = 0;
  virtual void Key(int panel, int vk) = 0;
};

// A host that draws monitor panels over its picture (the SDL host); the
// player hands it the engine's panels, and null before they go.
class MonitorHost {
 public:
  virtual ~MonitorHost() = default;
  virtual void SetMonitorSource(MonitorSource* source) = 0;
};
