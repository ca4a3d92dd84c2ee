#include "core/print/FormulaEvaluator.h"

#include <QStringView>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/text/TextFormats.h"

namespace {

const QString kPiText = QStringLiteral("3.14159265359");
const QString kEText = QStringLiteral("2.718281828459");
// A divisor this close to zero ends the evaluation with 0.
constexpr double kZeroDivisor = 1e-7;

// A value as its text and back: at most 13 significant digits; not finite reads as 0.
double kept(double value) {
    return leadingNumber(plainAmountText(value));
}

// Step 1: the references of the printed columns, in column order. Only the formula's own text is
// searched; a cell text put in is never searched again, so a cell holding "[title]" cannot make
// the text grow column after column.
QString withReferences(const QString& formula, const QList<FormulaCell>& row) {
    // The text as pieces of the formula (cell < 0) and cell texts put in (the cell's index);
    // pieces refer to the formula by place, so nothing is copied until the end.
    struct Segment {
        qsizetype from;
        qsizetype length;
        qsizetype cell;
    };
    std::vector<Segment> segments{{0, formula.size(), -1}};
    std::vector<Segment> next;
    for (qsizetype c = 0; c < row.size(); ++c) {
        const QString reference = QLatin1Char('[') + row[c].title + QLatin1Char(']');
        next.clear();
        for (const Segment& segment : segments) {
            if (segment.cell >= 0) {
                next.push_back(segment);
                continue;
            }
            const QStringView text = QStringView(formula).mid(segment.from, segment.length);
            qsizetype from = 0;
            qsizetype at = 0;
            while ((at = text.indexOf(reference, from, Qt::CaseInsensitive)) >= 0) {
                if (at > from) {
                    next.push_back({segment.from + from, at - from, -1});
                }
                next.push_back({0, 0, c});
                from = at + reference.size();
            }
            if (from < text.size()) {
                next.push_back({segment.from + from, text.size() - from, -1});
            }
        }
        std::swap(segments, next);
    }
    QString text;
    for (const Segment& segment : segments) {
        if (segment.cell >= 0) {
            text += row[segment.cell].text;
        } else {
            text += QStringView(formula).mid(segment.from, segment.length);
        }
    }
    return text;
}

// Step 2.
QString withConstants(QString text) {
    text.replace(QStringLiteral("pi"), kPiText, Qt::CaseInsensitive);
    text.replace(QLatin1Char('e'), kEText, Qt::CaseInsensitive);
    return text;
}

// Step 4: a text without parentheses. A failure (a divisor near zero, two "^" in one piece)
// gives 0 for the whole formula and ends the evaluation.
class FlatEvaluation {
public:
    bool failed() const { return m_failed; }

    double value(QStringView text) {
        return combine(text, QLatin1Char('+'), &FlatEvaluation::termValue,
                       [](double sum, double term) { return sum + term; });
    }

private:
    // The parts of text between separators, each valued by valueOf and combined left to right,
    // every result kept as its text.
    template <typename Combine>
    double combine(QStringView text, QChar separator,
                   double (FlatEvaluation::*valueOf)(QStringView), Combine combineTwo) {
        double result = 0.0;
        qsizetype from = 0;
        for (bool first = true; !m_failed; first = false) {
            const qsizetype at = text.indexOf(separator, from);
            const QStringView part = at < 0 ? text.mid(from) : text.mid(from, at - from);
            const double number = (this->*valueOf)(part);
            result = first ? number : kept(combineTwo(result, number));
            if (at < 0) {
                break;
            }
            from = at + 1;
        }
        return m_failed ? 0.0 : result;
    }

    double termValue(QStringView term) {
        return combine(term, QLatin1Char('-'), &FlatEvaluation::partValue,
                       [](double value, double part) { return value - part; });
    }

    double partValue(QStringView part) {
        return combine(part, QLatin1Char('*'), &FlatEvaluation::factorValue,
                       [](double product, double factor) { return product * factor; });
    }

    double factorValue(QStringView factor) {
        return combine(factor, QLatin1Char('/'), &FlatEvaluation::pieceValue,
                       [this](double value, double divisor) {
                           if (std::fabs(divisor) <= kZeroDivisor) {
                               m_failed = true;
                               return 0.0;
                           }
                           return value / divisor;
                       });
    }

    // A power, or the number at the piece's start.
    double pieceValue(QStringView piece) {
        const qsizetype power = piece.indexOf(QLatin1Char('^'));
        if (power < 0) {
            return kept(leadingNumber(piece));
        }
        if (piece.indexOf(QLatin1Char('^'), power + 1) >= 0) {
            m_failed = true;
            return 0.0;
        }
        const double base = kept(leadingNumber(piece.left(power)));
        const double exponent = kept(leadingNumber(piece.mid(power + 1)));
        return kept(std::pow(base, exponent));
    }

    bool m_failed = false;
};

// Step 3. Every change happens at or after the last "(" still in the text, so the text is the
// formula's untouched beginning (up to `head`) followed by a tail; the tail is kept reversed, so
// that taking a group from its front and putting the group's value there are both cheap, and
// every character is looked at a bounded number of times however the values grow.
std::optional<QString> withoutGroups(const QString& text, FlatEvaluation& flat) {
    qsizetype head = text.size();
    std::u16string tail;  // reversed
    qsizetype tailCloses = 0;
    std::vector<qsizetype> closesBefore(static_cast<size_t>(text.size()) + 1, 0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        closesBefore[static_cast<size_t>(i) + 1] =
            closesBefore[static_cast<size_t>(i)] + (text[i] == QLatin1Char(')') ? 1 : 0);
    }
    auto pushReversed = [&tail, &tailCloses](QStringView part) {
        for (qsizetype i = part.size() - 1; i >= 0; --i) {
            tail += part[i].unicode();
            tailCloses += part[i] == QLatin1Char(')') ? 1 : 0;
        }
    };
    while (true) {
        const qsizetype open = text.lastIndexOf(QLatin1Char('('), head - 1);
        if (open < 0 || head == 0) {
            break;
        }
        const qsizetype closesInText = closesBefore[static_cast<size_t>(head)];
        if (closesInText + tailCloses == 0) {
            break;  // no ")" left: the rest is evaluated flat
        }
        // The first ")" after the "(": between it and the tail, or in the tail.
        const qsizetype between = QStringView(text).mid(open + 1, head - open - 1).indexOf(u')');
        const qsizetype close = between < 0 ? -1 : open + 1 + between;
        QString inner;
        if (close >= 0) {
            inner = text.mid(open + 1, close - open - 1);
            pushReversed(QStringView(text).mid(close + 1, head - close - 1));
        } else {
            if (tailCloses == 0) {
                return std::nullopt;  // a "(" with no ")" after it
            }
            inner = text.mid(open + 1, head - open - 1);
            while (!tail.empty() && tail.back() != u')') {
                inner += QChar(tail.back());
                tail.pop_back();
            }
            tail.pop_back();  // the ")"
            --tailCloses;
        }
        head = open;
        const double value = flat.value(inner);
        if (flat.failed()) {
            return std::nullopt;
        }
        pushReversed(plainAmountText(value));
    }
    QString result = text.left(head);
    result.reserve(head + static_cast<qsizetype>(tail.size()));
    for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
        result += QChar(*it);
    }
    return result;
}

}  // namespace

double evaluateFormula(const QString& formula, const QList<FormulaCell>& row) {
    FlatEvaluation flat;
    const std::optional<QString> text =
        withoutGroups(withConstants(withReferences(formula, row)), flat);
    if (!text) {
        return 0.0;
    }
    const double value = flat.value(*text);
    return flat.failed() ? 0.0 : kept(value);
}
