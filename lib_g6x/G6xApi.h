#pragma once
// The exports of the handheld-analyser link library libZavik_G6x.so (G62/G66 analysers).
// Every export returns one of the error codes below; texts are zero-terminated 8-bit texts.
// A folder argument is joined to a file name with "/" (an empty folder means the current one).

#include <stdint.h>

#if defined(ZAVIK_G6X_BUILD)
#define ZAVIK_G6X_API __attribute__((visibility("default")))
#else
#define ZAVIK_G6X_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum ZavikG6xError {
    ZAVIK_G6X_NO_ERROR = 0,
    ZAVIK_G6X_ILLEGAL_COMPORT = 1,
    ZAVIK_G6X_COMPORT_ALREADY_OPEN = 2,
    ZAVIK_G6X_NO_VALID_BAUDRATE = 3,
    ZAVIK_G6X_NO_ACKNOWLEDGE = 4,
    ZAVIK_G6X_INCOMPATIBLE_INSTRUMENT = 5,
    ZAVIK_G6X_COMPORT_NOT_OPEN = 6,
    ZAVIK_G6X_NOT_IN_LOGGING = 7,
    ZAVIK_G6X_NOT_IN_HOLD = 8,
    ZAVIK_G6X_ILLEGAL_FILENAME = 9,
    ZAVIK_G6X_NO_WRITE_ACCESS = 10,
    ZAVIK_G6X_COMMUNICATION_ERROR = 11,
    ZAVIK_G6X_INCOMPATIBLE_DLL_FORMAT = 12,
    ZAVIK_G6X_NO_INPUT_FILE = 13,
    ZAVIK_G6X_NO_VALID_INPUT_FILE = 14,
    ZAVIK_G6X_ERRORS_IN_INPUT_FILE = 15
};

// port: the serial device path, for example "/dev/ttyUSB0"; identity: at least 101 characters.
ZAVIK_G6X_API int32_t ZavikG6x_InitCommunication(const char* port, int32_t rate, char* identity);
// The third argument is not used.
ZAVIK_G6X_API int32_t ZavikG6x_Connect(const char* port, int32_t rate, int32_t unused);
ZAVIK_G6X_API int32_t ZavikG6x_GetLogStore(const char* folder, const char* fileName);
ZAVIK_G6X_API int32_t ZavikG6x_QueryBytesReceived(void);
ZAVIK_G6X_API int32_t ZavikG6x_QueryStoreSize(void);
ZAVIK_G6X_API int32_t ZavikG6x_ZavikG6x_ConvertToCSV(const char* folder, const char* fileName,
                                                     const char* outputFolder);
ZAVIK_G6X_API int32_t ZavikG6x_ZavikG6x_ConvertEventToCSV(const char* folder, const char* fileName,
                                                          const char* outputFolder);
ZAVIK_G6X_API int32_t ZavikG6x_QueryDLLDataRevisionNr(void);
ZAVIK_G6X_API int32_t ZavikG6x_QueryInstrumentDataRevisionNr(void);
ZAVIK_G6X_API int32_t ZavikG6x_InstrumentHold(void);
ZAVIK_G6X_API int32_t ZavikG6x_QueryBMP(const char* folder, const char* fileName);
// which: null, "ACTIVE" or "active" for the screen shown now, else the identifier of a stored screen.
ZAVIK_G6X_API int32_t ZavikG6x_QueryAllBMP(const char* folder, const char* fileName, const char* which);
ZAVIK_G6X_API int32_t ZavikG6x_QueryAvailableBMPInfo(const char* folder, const char* fileName);
ZAVIK_G6X_API int32_t ZavikG6x_Disconnect(void);

#ifdef __cplusplus
}

// The text of each error code, as the program shows it.
inline constexpr const char* kZavikG6xErrorTexts[16] = {
    "NO ERROR",          "ILLEGAL COMPORT",         "COMPORT ALREADY_OPEN",    "NO VALID BAUDRATE",
    "INSTRUMENT IN GPS MODE", "INCOMPATIBLE INSTRUMENT", "COMPORT NOT OPEN",   "INSTRUMENT NOT IN LOGGING",
    "INSTRUMENT NOT IN HOLD", "ILLEGAL FILENAME",    "NO WRITE ACCESS",         "COMMUNICATION ERROR",
    "INCOMPATIBLE DLL FORMAT", "NO INPUT FILE AVAILABLE", "NO VALID INPUT FILE", "ERRORS IN INPUT FILE"};
#endif
