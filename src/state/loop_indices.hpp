// Shared loop indices: the current waterbody, branch, constituent, segment and surface
// layer, set by each calling stage before it calls a routine that reads them. Routines
// also use them as their own counters and may leave them changed; those that keep a
// SavedLoopIndices for their whole body set them back instead.
#pragma once

namespace veldra {

inline int LWB = 0;       // current waterbody
inline int LBR = 0;       // current branch
inline int LCN = 0;       // current constituent
inline int LSG = 0;       // current segment
inline int SEGUP = 0;     // first (current upstream) segment of the current branch
inline int SEGDN = 0;     // last segment of the current branch
inline int KT = 0;        // surface layer of the current waterbody
inline int LBRJ = 0;      // branch of a joined or connected column
inline int LWB2 = 0;      // second waterbody index (waterbody of a withdrawal's segment)
inline int HYDSEGUP = 0;  // first segment of the hydrodynamic range of the branch
inline int HYDSEGDN = 0;  // last segment of the hydrodynamic range of the branch

// Keeps LWB, LBR, LCN, LSG, SEGUP, SEGDN and KT: at the end of its scope each is set
// back to its value at the start, so an entry that runs them as its own counters never
// leaves them past their range for the stages after it.
class SavedLoopIndices {
 public:
  SavedLoopIndices() = default;
  ~SavedLoopIndices() {
    LWB = lwb_;
    LBR = lbr_;
    LCN = lcn_;
    LSG = lsg_;
    SEGUP = segup_;
    SEGDN = segdn_;
    KT = kt_;
  }
  SavedLoopIndices(const SavedLoopIndices&) = delete;
  SavedLoopIndices& operator=(const SavedLoopIndices&) = delete;

 private:
  int lwb_ = LWB, lbr_ = LBR, lcn_ = LCN, lsg_ = LSG, segup_ = SEGUP, segdn_ = SEGDN, kt_ = KT;
};

}  // namespace veldra
