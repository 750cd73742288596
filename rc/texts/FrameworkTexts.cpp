// Texts the framework looks up in every program's text library. Each definition has C linkage
// so that its symbol carries exactly the name the code looks up.

// Months as the date helpers show and read them; the 13th entry stands for a month that is not
// 1 to 12 and is never read back as a month.
extern "C" const char sMonthCodes[] = "JAN FEB MAR APR MAY JUN JUL AUG SEP OCT NOV DEC UNKN";

// Refusals of text fields that hold a character HART packed ASCII cannot carry.
extern "C" const char sCF3_16a[] =
    "The tag may hold only plain ASCII characters, without ` { | } ~";
extern "C" const char sCF3_17a[] =
    "The descriptor may hold only plain ASCII characters, without ` { | } ~";
extern "C" const char sCF3_18a[] =
    "The message may hold only plain ASCII characters, without ` { | } ~";

// A date entry that does not read as a date.
extern "C" const char sUTIL5[] =
    "Please enter a valid date, as dd/mm/yyyy (05/01/2009) or dd MMM yyyy (05 JAN 2009).";
