/*
 * Makes Qt fall back to three installed CJK fonts whenever text asks for either of the two family
 * names substituted below.
 */
#include "platform/fontsubstitution.h"

#include <QFont>
#include <QStringList>

void installFontSubstitutions()
{
    const QStringList installed = {QStringLiteral("WenQuanYi Micro Hei"),
                                   QStringLiteral("Noto Sans CJK SC"),
                                   QStringLiteral("Droid Sans Fallback")};
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), installed);
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), installed);
}
