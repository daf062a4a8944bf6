#pragma once
// Where the protocols put the identity of the attached instrument (model, firmware and serial
// number texts). The main window implements it; tests use a recording fake.

#include <string>

namespace lumetra {

class InstrumentIdentitySink {
public:
    virtual ~InstrumentIdentitySink() = default;
    virtual void setModelo(const std::string& texto) = 0;
    virtual void setFirmware(const std::string& texto) = 0;
    virtual void setNumeroSerie(const std::string& texto) = 0;
};

}  // namespace lumetra
