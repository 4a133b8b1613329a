/*
 * Turns an error number into its Japanese message by a linear search of a small constant table; a
 * number missing from it gets the generic unknown-error text.
 */
#include "media/mci_errors.h"

namespace {

struct ErrorText {
  int32_t code;
  const char* text;
};

constexpr ErrorText kTexts[] = {
    {kMciErrorNone, "エラーはありません。"},
    {kMciErrorNotReady, "CD のトラックが見つかりません。"},
    {kMciErrorOutOfRange, "指定された位置は CD のトラックの範囲外です。"},
    {kMciErrorBadVideo, "動画ファイルを開けないか、再生できない形式です。"},
    {kMciErrorNoWindow, "動画を表示するウィンドウがありません。"},
    {kMciErrorBadRect, "動画を表示する矩形が正しくありません。"},
};

}  // namespace

const char* MciErrorText(int32_t code) {
  for (const ErrorText& t : kTexts)
    if (t.code == code) return t.text;
  return "不明なエラーです。";
}
