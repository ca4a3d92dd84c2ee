#include "core/records/AmountExpression.h"

#include <QByteArray>
#include <QStringView>

#include <cmath>
#include <optional>
#include <vector>

#include "core/text/TextFormats.h"

namespace {

// The text being evaluated together with a mark per character: 1 where the character belongs
// to a value the evaluator wrote itself (a function result or the value of a parenthesised
// group). Such values may carry a sign or an exponent ("-3", "4.5e-05") that is part of the
// number, while the same characters typed by the user are filtered or read as operators.
struct Marked {
    QString text;
    QByteArray computed;

    void append(QChar c, bool isComputed) {
        text.append(c);
        computed.append(isComputed ? '\1' : '\0');
    }
    void appendComputed(const QString& value) {
        text.append(value);
        computed.append(QByteArray(value.size(), '\1'));
    }
    void truncate(qsizetype size) {
        text.truncate(size);
        computed.truncate(size);
    }
    void replace(qsizetype from, qsizetype length, const QString& value, bool isComputed) {
        text.replace(from, length, value);
        computed.replace(from, length, QByteArray(value.size(), isComputed ? '\1' : '\0'));
    }
    Marked mid(qsizetype from, qsizetype length) const {
        return {text.mid(from, length), computed.mid(from, length)};
    }
    bool isComputed(qsizetype i) const { return computed.at(i) != '\0'; }
};

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isSign(QChar c) {
    return c == u'+' || c == u'-';
}
bool isOperator(QChar c) {
    return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^';
}

// Every operation writes its result as an amount text, and the next operation reads that
// text: the value keeps at most 13 significant digits at every step. Non-finite values make
// the expression invalid.
bool settle(double value, double* out) {
    if (!std::isfinite(value)) {
        return false;
    }
    bool ok = false;
    const double settled = amountText(value).toDouble(&ok);
    if (!ok || !std::isfinite(settled)) {
        return false;
    }
    *out = settled;
    return true;
}

// One operand of a flat expression. A sign typed by the user stays outside a power
// ("-2^2" is -4); a sign that belongs to a computed value stays with it ("(1-4)^2" is 9).
struct Operand {
    double value = 0;  // including the sign of a computed value
    int typedSign = 1;
};

// A flat expression: numbers and the operators + - * / ^, no parentheses. Powers first, then
// multiplication and division, then addition and subtraction, each from the left.
std::optional<QString> evaluateFlat(const Marked& expr) {
    const QString& t = expr.text;
    const qsizetype n = t.size();
    std::vector<Operand> operands;
    std::vector<QChar> operators;
    bool leadingPlus = false;
    qsizetype i = 0;
    for (;;) {
        Operand operand;
        if (i < n && isSign(t[i]) && !expr.isComputed(i)) {
            if (t[i] == u'-') {
                operand.typedSign = -1;
            } else if (operands.empty()) {
                leadingPlus = true;  // a "+" in front adds its operand to nothing
            }
            ++i;
        }
        const qsizetype start = i;
        if (i < n && isSign(t[i]) && expr.isComputed(i)) {
            ++i;
        }
        const qsizetype digits = i;
        while (i < n && (isDigit(t[i]) || t[i] == u'.')) {
            ++i;
        }
        if (i == digits) {
            return std::nullopt;  // missing operand: "5+", "*5", "^^", "--5"
        }
        if (i < n && t[i] == u'e') {  // only computed values carry an exponent
            ++i;
            if (i < n && isSign(t[i])) {
                ++i;
            }
            const qsizetype exponent = i;
            while (i < n && isDigit(t[i])) {
                ++i;
            }
            if (i == exponent) {
                return std::nullopt;
            }
        }
        bool ok = false;
        operand.value = QStringView(t).mid(start, i - start).toDouble(&ok);
        if (!ok || !std::isfinite(operand.value)) {
            return std::nullopt;  // "1.2.3", or too many digits for a double
        }
        operands.push_back(operand);
        if (i == n) {
            break;
        }
        if (!isOperator(t[i])) {
            return std::nullopt;
        }
        operators.push_back(t[i]);
        ++i;
    }

    if (operators.empty() && !leadingPlus) {
        // Nothing to compute: a plain number comes back exactly as written.
        bool ok = false;
        const double value = t.toDouble(&ok);
        if (ok && std::isfinite(value)) {
            return t;
        }
        double settled = 0;
        if (!settle(operands.front().typedSign * operands.front().value, &settled)) {
            return std::nullopt;
        }
        return amountText(settled);
    }

    // Powers, left to right: 2^3^2 is (2^3)^2.
    std::vector<double> values;
    std::vector<QChar> rest;
    Operand current = operands.front();
    for (size_t k = 0; k < operators.size(); ++k) {
        const Operand& right = operands[k + 1];
        if (operators[k] == u'^') {
            double power = 0;
            if (!settle(std::pow(current.value, right.typedSign * right.value), &power)) {
                return std::nullopt;
            }
            current.value = power;
        } else {
            values.push_back(current.typedSign * current.value);
            rest.push_back(operators[k]);
            current = right;
        }
    }
    values.push_back(current.typedSign * current.value);

    // Multiplication and division, left to right.
    std::vector<double> terms;
    std::vector<QChar> additions;
    double product = values.front();
    for (size_t k = 0; k < rest.size(); ++k) {
        const double right = values[k + 1];
        if (rest[k] == u'*') {
            if (!settle(product * right, &product)) {
                return std::nullopt;
            }
        } else if (rest[k] == u'/') {
            if (std::fabs(right) <= 1e-7) {
                return std::nullopt;
            }
            if (std::fabs(product) <= 1e-7) {
                product = 0;
            } else if (!settle(product / right, &product)) {
                return std::nullopt;
            }
        } else {
            terms.push_back(product);
            additions.push_back(rest[k]);
            product = right;
        }
    }
    terms.push_back(product);

    // Addition and subtraction, left to right.
    double sum = terms.front();
    if (!settle(sum, &sum)) {
        return std::nullopt;
    }
    for (size_t k = 0; k < additions.size(); ++k) {
        const double right = terms[k + 1];
        if (!settle(additions[k] == u'+' ? sum + right : sum - right, &sum)) {
            return std::nullopt;
        }
    }
    return amountText(sum);
}

// Parentheses and characters: each group is replaced by its value from the innermost out;
// digits, ".", + - * / ^ remain and everything else (letters, blanks, backslashes, other
// scripts) is dropped. A ")" without "(" is dropped, a "(" never closed is dropped at the end.
std::optional<QString> evaluateGroups(const Marked& input) {
    Marked out;
    out.text.reserve(input.text.size());
    out.computed.reserve(input.text.size());
    std::vector<qsizetype> opens;
    for (qsizetype i = 0; i < input.text.size(); ++i) {
        const QChar c = input.text[i];
        if (input.isComputed(i)) {
            out.append(c, true);
        } else if (c == u'(') {
            opens.push_back(out.text.size());
            out.append(c, false);
        } else if (c == u')') {
            if (opens.empty()) {
                continue;
            }
            const qsizetype open = opens.back();
            opens.pop_back();
            const std::optional<QString> value =
                evaluateFlat(out.mid(open + 1, out.text.size() - open - 1));
            if (!value || value->isEmpty()) {
                return std::nullopt;
            }
            out.truncate(open);
            out.appendComputed(*value);
        } else if (isDigit(c) || c == u'.' || isOperator(c)) {
            out.append(c, false);
        }
    }
    for (auto it = opens.rbegin(); it != opens.rend(); ++it) {
        out.replace(*it, 1, QString(), false);
    }
    const std::optional<QString> value = evaluateFlat(out);
    if (!value || value->isEmpty()) {
        return std::nullopt;
    }
    return value;
}

enum class Function { Sine, Cosine, Tangent, Cotangent };

// Function calls, each name in turn, every call from the left: the argument runs up to the
// next ")" and is taken in degrees. An empty argument removes the call.
bool replaceFunctionCalls(Marked& work) {
    struct Name {
        QString text;
        Function function;
    };
    const Name names[] = {{QStringLiteral("sin("), Function::Sine},
                          {QStringLiteral("cos("), Function::Cosine},
                          {QStringLiteral("tg("), Function::Tangent},
                          {QStringLiteral("ctg("), Function::Cotangent}};
    for (const Name& name : names) {
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = work.text.indexOf(name.text, from);
            if (at < 0) {
                break;
            }
            if (name.function == Function::Tangent && at > 0 && work.text[at - 1] == u'c') {
                from = at + 1;  // part of "ctg(", handled by its own pass
                continue;
            }
            const qsizetype argument = at + name.text.size();
            const qsizetype close = work.text.indexOf(u')', argument);
            if (close < 0) {
                return false;  // a call that is never closed
            }
            if (close == argument) {
                work.replace(at, close - at + 1, QString(), false);
                // Removing the call may join text into a new call just before it.
                from = qMax<qsizetype>(0, at - name.text.size());
                continue;
            }
            const std::optional<QString> value =
                evaluateGroups(work.mid(argument, close - argument));
            if (!value) {
                return false;
            }
            bool ok = false;
            const double degrees = value->toDouble(&ok);
            if (!ok) {
                return false;
            }
            const double radians = degrees * 3.1415926535 / 180;
            double result = 0;
            switch (name.function) {
                case Function::Sine:
                    result = std::sin(radians);
                    break;
                case Function::Cosine:
                    result = std::cos(radians);
                    break;
                case Function::Tangent:
                    result = std::tan(radians);
                    break;
                case Function::Cotangent:
                    result = 1 / std::tan(radians);
                    break;
            }
            if (!std::isfinite(result)) {
                return false;
            }
            const QString written = amountText(result);
            work.replace(at, close - at + 1, written, true);
            from = at + written.size();
        }
    }
    return true;
}

// The full-width forms a Chinese input method types, read as their ASCII forms.
QString asciiForms(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= u'\uFF10' && u <= u'\uFF19') {  // ０ to ９
            c = QChar(u'0' + (u - u'\uFF10'));
            continue;
        }
        switch (u) {
            case u'\uFF0B':  // ＋
                c = u'+';
                break;
            case u'\uFF0D':  // －
            case u'\u2212':  // − (minus sign)
                c = u'-';
                break;
            case u'\uFF0A':  // ＊
            case u'\u00D7':  // ×
                c = u'*';
                break;
            case u'\uFF0F':  // ／
            case u'\u00F7':  // ÷
                c = u'/';
                break;
            case u'\uFF3E':  // ＾
                c = u'^';
                break;
            case u'\uFF0E':  // ．
                c = u'.';
                break;
            case u'\uFF08':  // （
                c = u'(';
                break;
            case u'\uFF09':  // ）
                c = u')';
                break;
            default:
                break;
        }
    }
    return out;
}

}  // namespace

std::optional<QString> evaluateAmountExpression(const QString& text) {
    if (text.trimmed().isEmpty()) {
        return QString();
    }
    const QString ascii = asciiForms(text);
    Marked work{ascii, QByteArray(ascii.size(), '\0')};
    if (!replaceFunctionCalls(work)) {
        return std::nullopt;
    }
    return evaluateGroups(work);
}

QString evaluateAmount(const QString& text) {
    return evaluateAmountExpression(text).value_or(QString());
}
