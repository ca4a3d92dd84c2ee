/*
 * Reads choice lists on pool threads and applies them to drop-downs, or hands them to a callback,
 * on the window thread. Each fill or fetch takes a number from one shared counter and notes it
 * under its drop-down or list kind; a result whose number is no longer the noted one is dropped.
 * Both go through readList(), which counts the reads still out.
 */
#include "ui/common/ChoiceComboFiller.h"

#include <QComboBox>
#include <QPointer>

#include "core/common/AsyncTask.h"
#include "core/records/ChoiceListFiles.h"
#include "core/startup/AppContext.h"
#include "ui/common/Prompter.h"

namespace {

void applyValue(QComboBox* target, const QString& value, ChoiceComboFiller::Value mode) {
    if (mode == ChoiceComboFiller::Value::SetText) {
        if (target->isEditable()) {
            // Clearing the index first leaves no item selected behind a text that may not be in
            // the list.
            target->setCurrentIndex(-1);
            target->setEditText(value);
        } else {
            target->setCurrentText(value);
        }
    } else {
        // findText() gives -1 when nothing matches, which clears the selection.
        target->setCurrentIndex(target->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

}  // namespace

ChoiceComboFiller::ChoiceComboFiller(AppContext& context, Prompter& prompter, QWidget* window)
    : QObject(window), m_context(context), m_prompter(prompter), m_window(window) {}

void ChoiceComboFiller::fill(const QString& kind, QComboBox* target, const QString& value,
                             Value mode) {
    applyValue(target, value, mode);
    const int request = ++m_requests;
    m_latestFill.insert(target, request);
    // The drop-down may be deleted during the read; the raw pointer then serves only as a hash key
    // and is not dereferenced.
    QPointer<QComboBox> combo(target);
    readList(kind, [this, combo, target, request, value, mode](const QStringList& items) {
        if (m_latestFill.value(target) != request || combo.isNull() || items.isEmpty()) {
            return;
        }
        // Taken before clear(), which also empties the edit text.
        const QString shown = mode == Value::SetText ? combo->currentText() : value;
        combo->clear();
        combo->addItems(items);
        applyValue(combo, shown, mode);
    });
}

void ChoiceComboFiller::fetchItems(const QString& kind,
                                   std::function<void(const QStringList&)> apply) {
    const int request = ++m_requests;
    // Numbers are kept per kind, so of two overlapping fetches of one list only the later callback
    // runs.
    m_latestFetch.insert(kind, request);
    readList(kind, [this, kind, request, apply = std::move(apply)](const QStringList& items) {
        if (m_latestFetch.value(kind) == request) {
            apply(items);
        }
    });
}

void ChoiceComboFiller::readList(const QString& kind,
                                 std::function<void(const QStringList&)> done) {
    ++m_pending;
    const QString dataDir = m_context.dataDir();
    AsyncTask::run(
        m_context.threadPool(), this,
        [dataDir, kind] { return ChoiceListFiles::readListText(dataDir, kind); },
        [this, kind, done = std::move(done)](const ChoiceListFiles::ListText& read) {
            if (read.tooLarge) {
                m_prompter.remind(m_window, ChoiceListFiles::tooLargeText(kind));
            } else {
                done(ChoiceListFiles::listItems(read.text));
            }
            // Counted down after the items are applied, and also for dropped or too large lists. A
            // read started from within done() raises the count first, so settled() waits for it
            // too.
            if (--m_pending == 0) {
                emit settled();
            }
        });
}
