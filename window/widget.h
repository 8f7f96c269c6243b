#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// Images every node draws, loaded once by the main window.
extern QImage g_rootNodeImage;
extern QImage g_hoverLightImage;
extern QImage g_upPointImage;
extern QImage g_downPointImage;

// The program's one main window, laid over the desktop; every cell is painted
// on it and every node asks it for repaints.
class Widget : public QWidget
{
    Q_OBJECT

public:
    Widget(bool createDefNode, int mainHandle, QWidget* parent = nullptr);
    ~Widget() override;

    // Loads the four node images from the resources; a missing one stays null
    // and the nodes draw without it.
    static void loadNodeImages();

    // Asks for rc to be repainted; callable from any thread.
    void postUpdate(QRect rc);

    // File operations on the file or folder behind a node (widget_fileops.cpp).
    // Each reports through its result and the log and shows nothing; nothing is
    // ever replaced. The three moves and the swap keep the node key maps on the
    // file's current name and path after every step.
    bool moveToDir(QString nodeKey, QString fullPath, QString strRootNodeName);
    bool moveToDesktop(QString nodeKey, QString fullPath, QString strRootNodeName);
    bool moveToMoveAppDir(QString nodeKey, QString fullPath, QString strRootNodeName,
                          QString strNewRootNodeName);
    bool xSwitchFile(QString nodeKey1, QString nodeKey2, QString strFile1, QString strFile2);
    // Moves strFrom into the existing folder strTo under its own name.
    bool xMoveFile(QString strTo, QString strFrom);
    // Gives strFrom the full path strTo in its own folder; the maps are the caller's.
    bool xRenameFile(QString nodeKey, QString strTo, QString strFrom);
    // Sends strPath to the trash and drops the key's map entries.
    bool xDeleteFile(QString nodeKey, QString strPath);

signals:
    void sigUpdate(QRect rc);

private slots:
    void xupdate(QRect rc);

private:
    int m_nMainHandle = 0;
};
