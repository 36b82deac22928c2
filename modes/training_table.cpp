// The training table's unlock text: built from the ten levels' nPass values
// for the training post, and applied from the login and training replies.
#include <vector>

#include "app/vn_core.h"
#include "engine/engine.h"
#include "modes/training_rules.h"
#include "modes/vn_mode_singleplayer.h"

std::string vn_mode_singleplayer::Get_Training_Pass() const {
    std::vector<int> passes;
    for (auto& l : core_->g_lis_DAT_Training)
        passes.push_back(l.nPass);
    return modes::TrainingPassText(passes);
}

void vn_mode_singleplayer::Set_Training_Data(const std::string& sIn) {
    auto& table = core_->g_lis_DAT_Training;
    std::vector<int> passes;
    for (auto& l : table)
        passes.push_back(l.nPass);
    int pieces = modes::ApplyTrainingPassText(sIn, passes);
    if (pieces == 0) return;
    engine().log().line("training data pieces " + std::to_string(pieces));
    for (size_t i = 0; i < table.size(); ++i)
        table[i].nPass = passes[i];
}
