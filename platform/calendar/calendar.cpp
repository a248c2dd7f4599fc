/*
 * now() returns the time a live Fixed set, else the system clock; each Fixed restores the earlier
 * setting when destroyed.
 */
#include "platform/calendar/calendar.h"

namespace calendar {

namespace {
QDateTime gFixed; // invalid: the system's clock
}

QDateTime now()
{
    return gFixed.isValid() ? gFixed : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

Fixed::Fixed(const QDateTime& at)
    : previous_(gFixed)
{
    gFixed = at;
}

Fixed::~Fixed()
{
    gFixed = previous_;
}

} // namespace calendar
