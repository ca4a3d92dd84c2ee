#pragma once

// Makes Chinese (China) the default locale of every widget created afterwards, whatever the
// system's locale, so that calendars, date boxes and Qt's own texts speak Chinese as the rest
// of the program does. The program's own formats (amounts, stored dates) do not use the
// locale and stay as they are.
void useProgramLocale();
