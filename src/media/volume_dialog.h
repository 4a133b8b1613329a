// What the volume dialog (148), the CD drive dialog (144) and the drive count
// dialog (150) show, and the calls the volume dialog makes while it is open.
// The dialogs themselves are drawn through the engine hooks volume_dialog,
// drive_dialog and drive_count_dialog. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct Engine;

inline constexpr char kVolumeDialogCaption[] = "音量设置     ";
inline constexpr char kVolumeRestoreText[] = "切换窗口或退出游戏时恢复启动前音量        ";
inline constexpr char kCdDriveDialogCaption[] = "指定CDDA播放光驱    ";
inline constexpr char kDriveCountDialogCaption[] = "CD-ROM光驱数量   ";

// One row of the volume dialog: channel 0 main, 1 CDDA, 2 MIDI, 3 wave.
struct VolumeDialogRow {
  std::span<const char* const> methods;  // the combo box's items
  int32_t method = 0;                    // the selected item
  int32_t volume = 0;                    // the slider, 0..1000
  bool restore = false;                  // the check box
};

// The method table of a channel, in the combo box's order.
std::span<const char* const> VolumeMethodItems(int channel);
VolumeDialogRow VolumeDialogRowOf(const Engine& e, int channel);

// The slider moved (any notification but the end of a drag): the volume
// (clamped to 0..1000) is the channel's and applies at once.
void VolumeDialogSlide(Engine& e, int channel, int32_t volume);
// The combo box's selection changed: the old method gives its start-up
// values back when the channel restores, the new one is set up and the
// channel's volume applies through it. Choosing the drive's own volume for
// CD audio first shows the warning about it.
void VolumeDialogChooseMethod(Engine& e, int channel, int32_t method);
void VolumeDialogCheckRestore(Engine& e, int channel, bool restore);

// The drive dialog's items: the automatic choice, then every drive letter
// with what it is here. Item n + 1 is drive n.
std::vector<std::string> CdDriveDialogItems(const Engine& e);
// "无", "1台" .. "7台": item n is n drives.
std::vector<std::string> DriveCountDialogItems();
