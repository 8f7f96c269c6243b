#pragma once

// Maps the font family the texts ask for ("微软雅黑" / "Microsoft YaHei") onto
// an installed CJK font, so Chinese texts render in a matching face.
void installFontSubstitutions();
