// Plain record classes held by the shared lists of vn_core.
#pragma once

#include <memory>
#include <string>

#include "engine/resources.h"
#include "engine/routine.h"
#include "modes/shot_record.h"

namespace engine {
class Button;
}

using Picture = std::shared_ptr<const engine::Sprite>;

// One slot of the server request queue.
struct clsDat_SData {
    bool bReq = false;
    std::string sType = "none";
    std::string sTex0, sTex1, sTex2, sTex3;
    int nV0 = 0, nV1 = 0, nV2 = 0; // -99: not used
    bool bF0 = false;
};

struct clsDat_Shop {
    std::string sLink;
    Picture spr_pic;
};

struct clsDat_TipsAnnouce {
    std::string sDate;
    std::string sContent;
};

struct clsDat_Countries {
    std::string sName;
    std::string iso2;
};

struct clsDat_Training {
    int nTimeCountDown = 0;
    float fTimeCPU = 0;
    engine::Button* btn_trigger = nullptr;
    int nPass = 0;
};

struct cls_AchieveSource {
    int nType0 = 0, nType1 = 0, nP0 = 0;
    std::string sMedal, sTitle, sDesc, sResult, sPic;
    int nPass = 0;
};

struct cls_AchieveDone {
    int nType0 = 0, nType1 = 0, nPass = 0;
};

struct cls_RoomInPlaying {
    std::string sRoomID;
};

struct cls_VirtualRoom {
    std::string sName;
};

struct cls_lis_vplayer {
    std::string sName;
    std::string sPic;
};

// One row of a ranking or ladder list; the row owns its picture download.
struct clsDat_Rank {
    Picture tex_pic;
    Picture spr_pic;
    std::string sName, sID, sFBID, sTTID;
    std::string sScore, sScoreTime;
    std::string sRegion;
    int nLastOnlineTime = 0;
    int nImagePicked = 0;
    std::string sImgURL;
    int nLoadImageStage = 0;
    std::string sRef0;
    engine::RoutineId downloadRoutine = 0;
};

// One row of the offline-challenge list; the row owns its picture download.
struct clsDat_Person {
    Picture tex_pic;
    Picture spr_pic;
    std::string sName, sID, sFBID, sTTID;
    int nImagePicked = 0;
    std::string sImgURL;
    int nLoadImageStage = 0;
    std::string sBestAC, sBestACTime;
    int nAC_High = 0;
    std::string sRef_0, sRef_1, sRef_2, sRef_3, sRef_4;
    engine::RoutineId downloadRoutine = 0;
};
