#include "ui/records/ListEditorWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/oplog/OperationLog.h"
#include "core/records/ChoiceLists.h"
#include "core/startup/AppContext.h"
#include "ui/common/AppIcon.h"
#include "ui/common/Prompter.h"

namespace {

// The edit box separates lines with LF; the list file and its cleaning rules use CR LF.
QString toFileLines(const QString& boxText) {
    QString text = boxText;
    return text.replace(u'\n', QStringLiteral("\r\n"));
}
QString toBoxLines(const QString& fileText) {
    QString text = fileText;
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

ListEditorWindow::ListEditorWindow(AppContext& context, Prompter& prompter, const QString& kind,
                                   QWidget* owner)
    : QDialog(owner), m_context(context), m_prompter(prompter), m_kind(kind) {
    setWindowTitle(kind + QStringLiteral("管理"));
    setWindowIcon(appIcon());
    resize(300, 452);

    m_label = new QLabel(QStringLiteral("一行一个") + kind + QStringLiteral("："), this);
    m_edit = new QPlainTextEdit(this);
    m_edit->setMinimumSize(290, 336);
    m_edit->setPlainText(toBoxLines(ChoiceLists::readListText(context.dataDir(), kind)));
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_label);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_save, 0, Qt::AlignHCenter);

    connect(m_save, &QPushButton::clicked, this, &ListEditorWindow::saveList);
}

void ListEditorWindow::saveList() {
    const QString cleaned = ChoiceLists::cleanListText(toFileLines(m_edit->toPlainText()));
    m_edit->setPlainText(toBoxLines(cleaned));
    if (!ChoiceLists::writeListText(m_context.dataDir(), m_kind, cleaned)) {
        return;  // the list stays open with the cleaned text; nothing was replaced
    }
    writeLogEntry(m_context, QStringLiteral("编辑") + m_kind);
    m_prompter.remind(this, QStringLiteral("保存") + m_kind + QStringLiteral("成功！"));
    accept();
}

void openListEditor(AppContext& context, Prompter& prompter, const QString& kind, QWidget* owner) {
    ListEditorWindow editor(context, prompter, kind, owner);
    editor.exec();
}
