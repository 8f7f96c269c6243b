#pragma once

#include <QMenu>
#include <QString>

class CWidgetAction;
class QLabel;
class QWidgetAction;

// The main window's context menu: seven rows, each a widget action whose row
// widget is a CWidgetAction. The second row steps an opacity percentage by 10
// between 30 and 100 with its minus and plus buttons and reports each new
// value as a fraction; those buttons take their own clicks, so the menu stays
// open while the user steps. The menu does no cell work itself: the main
// window connects the rows' triggered(bool) and the two opacity signals.
class XQMenu : public QMenu
{
    Q_OBJECT

public:
    explicit XQMenu(QWidget* parent);

    // Builds the seven rows; the caller adds the actions to the menu.
    void initActions();

    void setNewNodeActionVisible(bool visible);
    void setOpacityActionVisible(bool visible);
    void setRenameNodeActionVisible(bool visible);
    void setLockMoveNodeTreeActionVisible(bool visible);
    void setCopyFileActionVisible(bool visible);
    void setCutFileActionVisible(bool visible);
    void setLockMoveNodeTreeActionText(QString text);
    void setRemoveNodeActionText(QString text);
    // Shows fraction as a percentage; emits nothing.
    void setOpacityValue(double fraction);
    void setOpacityText(QString text);

    double opacityPercent() const { return m_dOpacity; }

    // The rows, in row order; each action owns its row widget.
    QWidgetAction* m_pNewNodeAction = nullptr;
    CWidgetAction* m_pNewNodeWidget = nullptr;
    QWidgetAction* m_pOpacityAction = nullptr;
    CWidgetAction* m_pOpacityWidget = nullptr;
    QWidgetAction* m_pRenameNodeAction = nullptr;
    CWidgetAction* m_pRenameNodeWidget = nullptr;
    QWidgetAction* m_pLockMoveNodeTreeAction = nullptr;
    CWidgetAction* m_pLockMoveNodeTreeWidget = nullptr;
    QWidgetAction* m_pRemoveNodeAction = nullptr;
    CWidgetAction* m_pRemoveNodeWidget = nullptr;
    QWidgetAction* m_pCopyFileAction = nullptr;
    CWidgetAction* m_pCopyFileWidget = nullptr;
    QWidgetAction* m_pCutFileAction = nullptr;
    CWidgetAction* m_pCutFileWidget = nullptr;

signals:
    void sigSetOpacitySubtract(qreal opacity);
    void sigSetOpacityAdd(qreal opacity);

public slots:
    void sltSetOpacitySubtract();
    void sltSetOpacityAdd();

private:
    void initNewNodeAction();
    void initOpacityAction();
    void initRenameNodeAction();
    void initLockMoveNodeTreeAction();
    void initRemoveNodeAction();
    void initCopyFileAction();
    void initCutFileAction();
    // A command row: its action and row widget, an icon when iconPath is
    // given, and the text label, which is returned.
    QLabel* initCommandRow(QWidgetAction** action, CWidgetAction** widget, const QString& text,
                           const QString& iconPath);

    QLabel* m_pOpacityLabel = nullptr;
    double m_dOpacity = 100;
    QLabel* m_pLockMoveNodeTreeLabel = nullptr;
    QLabel* m_pRemoveNodeLabel = nullptr;
};
