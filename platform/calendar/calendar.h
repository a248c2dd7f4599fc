#pragma once
// The one clock the program asks for today and now. Tests set it (calendar::Fixed), so that no rule that
// compares with today depends on the day or the hour the tests run.
#include <QDate>
#include <QDateTime>

namespace calendar {

QDate today();
QDateTime now();

// For as long as it lives, the clock stands at `at` (tests); clocks set inside one another stack.
class Fixed {
public:
    explicit Fixed(const QDateTime& at);
    ~Fixed();
    Fixed(const Fixed&) = delete;
    Fixed& operator=(const Fixed&) = delete;

private:
    QDateTime previous_;
};

} // namespace calendar
