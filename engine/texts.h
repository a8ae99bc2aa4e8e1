// The system's own texts. The Japanese ones are Shift-JIS bytes (texts.cpp is compiled with a
// Shift-JIS execution character set); each is shown here in its readable form.
#pragma once

// Engine messages.
extern const char kTextCounterUnavailable[];  // パフォーマンスカウンタを利用できません！
extern const char kTextNoDirectDraw[];        // DDCreate()が実行されていません！！
extern const char kTextDDCreateFailed[];      // DDCreate()でエラーが発生しました。!!
extern const char kTextRefreshRate[];         // 画面のリフレッシュレートを60Hz以上に設定して下さい！
extern const char kText256Colors[];           // 256色モードには対応していません！。
extern const char kTextBitmapOpen[];          // ビットマップが読み込みできません！
extern const char kTextDibBitCount[];         // DDDibtoSurface: Dibのこの色数に対応していません！
extern const char kTextDibAlphaOnly[];        // DDDibtoSurface: アルファサーフェイス(1)にしか書き込みできません！
extern const char kTextSoundOpen[];           // 効果音ファイルが開けません！
extern const char kTextStretchSourceRect[];   // 転送元サーフェイスより大きな転送元四角形(RECT)を指定しました。

// Game texts.
extern const char kTextNoSoundDevice[];  // サウンドデバイスが\nインストールされていません！\n効果音なしで実行します！
extern const char kTextInstructions[];   // 上の３つの画像のうちの１つを\nクリックして下さい！\nルール説明：…
extern const char kTextFontFace[];       // MS ゴシック
extern const char kTextPictureSize[];    // パズルの画像の大きさに対応していません！
// The player's own picture (dropped on the title screen or named on the command line).
extern const char kTextPlayerPictureUnreadable[];  // この画像ファイルは読み込みできません！\nPNG、JPEG、BMPの画像を使って下さい。
extern const char kTextPlayerPictureNotSaved[];    // 画像を保存できません！
extern const char kTextPlayerPictureDamaged[];     // この画像ファイルは壊れているか、途中で切れています！\n別の画像を使って下さい。
