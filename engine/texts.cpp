// The system's Japanese texts, written readable here and compiled to Shift-JIS bytes.
#include "engine/texts.h"

// Holds the texts as plain constant arrays, with no logic. A const array at namespace scope is
// local to its file by default, so the extern declarations in texts.h must be included first for
// other files to link to these.
const char kTextCounterUnavailable[] = "パフォーマンスカウンタを利用できません！";
const char kTextNoDirectDraw[] = "DDCreate()が実行されていません！！";
const char kTextDDCreateFailed[] = "DDCreate()でエラーが発生しました。!!";
const char kTextRefreshRate[] = "画面のリフレッシュレートを60Hz以上に設定して下さい！";
const char kText256Colors[] = "256色モードには対応していません！。";
const char kTextBitmapOpen[] = "ビットマップが読み込みできません！";
const char kTextDibBitCount[] = "DDDibtoSurface: Dibのこの色数に対応していません！";
const char kTextDibAlphaOnly[] = "DDDibtoSurface: アルファサーフェイス(1)にしか書き込みできません！";
const char kTextSoundOpen[] = "効果音ファイルが開けません！";
// DDStretchBltSurface shows this and returns 0 when the source rectangle is reversed, or still
// reaches outside the source after clipping.
const char kTextStretchSourceRect[] = "転送元サーフェイスより大きな転送元四角形(RECT)を指定しました。";

const char kTextNoSoundDevice[] = "サウンドデバイスが\nインストールされていません！\n効果音なしで実行します！";
// The adjacent literals join into one string, so each \n is needed to keep its line apart from the
// next.
const char kTextInstructions[] =
    "上の３つの画像のうちの１つを\n"
    "クリックして下さい！\n"
    "ルール説明：\n"
    "黒い四角のまわりのパーツをどれか１つを\n"
    "左クリックして下さい。パーツが黒い四角\n"
    "の位置に移動します。これを繰り返して、\n"
    "絵を完成させて下さい！。";
const char kTextFontFace[] = "MS ゴシック";
const char kTextPictureSize[] = "パズルの画像の大きさに対応していません！";
const char kTextPlayerPictureUnreadable[] = "この画像ファイルは読み込みできません！\nPNG、JPEG、BMPの画像を使って下さい。";
const char kTextPlayerPictureNotSaved[] = "画像を保存できません！";
const char kTextPlayerPictureDamaged[] = "この画像ファイルは壊れているか、途中で切れています！\n別の画像を使って下さい。";
