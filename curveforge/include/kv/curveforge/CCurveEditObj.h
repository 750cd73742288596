#pragma once
// The curve editor plug-in's interface, shared by the plug-in (libCurveForge.so) and the hosts
// that load it. A host loads the library by absolute path, looks up `CreateCurveForgeObj` and uses
// the editor object only through its table of virtual operations, so both sides must be built
// with the same compiler and flags and this header must keep its slot order.
//
// Point list: 20 bytes, ten (x, y) pairs, x first; a byte b stands for b / 256 x 100 %. The first
// pair whose x byte is 255 ends the list, an x byte of 0 marks a free slot. Everything runs on the
// host's UI thread.

class QWidget;

// The edited point list of an editor, valid until the editor is closed.
class ICurvePoints {
public:
    // Stores 20 in *length and returns the address of the 20-byte point list.
    virtual unsigned char* GetPoints(int* length) = 0;

protected:
    ~ICurvePoints() = default;
};

// The editor object. Operations 1 to 4 create the editor dialog on first use (read-only, caption
// "Orlent JVp4000"); CloseEditor destroys it. Deleting the object does not close the editor.
class CCurveEditObj {
public:
    // Copies ten x bytes into positions 0, 2, ..., 18 of the point list; returns 10.
    virtual int SetXPoints(const unsigned char* x) = 0;
    // Copies ten y bytes into positions 1, 3, ..., 19; returns 10.
    virtual int SetYPoints(const unsigned char* y) = 0;
    // Copies the whole 20-byte interleaved point list.
    virtual void SetPoints(const unsigned char* points) = 0;
    // Runs the editor modally over `parent`. A non-null caption (copied) titles the editor's
    // message boxes from now on; readOnly != 0 shows the curve without letting it change. Returns
    // the points on OK, null otherwise.
    virtual ICurvePoints* EditCurve(QWidget* parent, const char* caption, int readOnly) = 0;
    // Destroys the editor dialog and its point list; the next operation starts a fresh one.
    virtual void CloseEditor() = 0;
    virtual ~CCurveEditObj() = default;
};

// The one export, looked up by name: a new editor object for version 1, null for any other.
extern "C" CCurveEditObj* CreateCurveForgeObj(int version);
using CreateCurveForgeObjFn = CCurveEditObj* (*)(int version);
