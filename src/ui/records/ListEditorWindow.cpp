#include "ui/records/ListEditorWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common/AsyncTask.h"
#include "core/oplog/OperationLog.h"
#include "core/records/ChoiceListFiles.h"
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

// Wrapping at word boundaries takes time quadratic in a line's length when the line has no
// boundary to break at: one such line of a megabyte froze the window for minutes (a list item
// is never this long). A text with a longer line wraps anywhere, which costs a fraction of a
// second for a megabyte.
constexpr qsizetype kWordWrapLineLimit = 10000;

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
    m_edit->setReadOnly(true);  // until the list has been read
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setAutoDefault(false);
    m_save->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_label);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_save, 0, Qt::AlignHCenter);

    connect(m_save, &QPushButton::clicked, this, &ListEditorWindow::saveList);

    const QString dataDir = context.dataDir();
    AsyncTask::run(
        context.threadPool(), this,
        [dataDir, kind] { return ChoiceListFiles::readListText(dataDir, kind); },
        [this](const ChoiceListFiles::ListText& read) { showList(read); });
}

void ListEditorWindow::showList(const ChoiceListFiles::ListText& read) {
    if (read.tooLarge) {
        // Nothing to edit: the file stays as it is, and saving is never offered over it.
        m_prompter.remind(this, ChoiceListFiles::tooLargeText(m_kind));
        reject();
    } else {
        showText(read.text);
        m_edit->setReadOnly(false);
        m_save->setEnabled(true);
    }
    emit listRead();
}

void ListEditorWindow::showText(const QString& fileText) {
    m_edit->setWordWrapMode(ChoiceListFiles::longestLineLength(fileText) > kWordWrapLineLimit
                                ? QTextOption::WrapAnywhere
                                : QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_edit->setPlainText(toBoxLines(fileText));
}

void ListEditorWindow::saveList() {
    if (!m_save->isEnabled()) {
        return;  // the list is not shown yet, or could not be read
    }
    const QString cleaned = ChoiceListFiles::cleanListText(toFileLines(m_edit->toPlainText()));
    showText(cleaned);
    if (!ChoiceListFiles::writeListText(m_context.dataDir(), m_kind, cleaned)) {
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
