#include "platform/tflite/op_data_parser.h"

#include <cstdlib>

#include "platform/tflite/builtin_op_data.h"
#include "platform/tflite/schema_utils.h"

namespace tflite {
namespace internal {
namespace {

// Values outside the enums become `valid = false`; the parse then fails
// instead of handing kernels a value their enum cannot hold.
struct Checked {
  bool valid = true;

  TfLiteFusedActivation Activation(ActivationFunctionType a) {
    const int value = static_cast<int>(a);
    if (value < kTfLiteActNone || value > kTfLiteActSignBit) {
      valid = false;
      return kTfLiteActNone;
    }
    return static_cast<TfLiteFusedActivation>(value);
  }
  TfLitePadding ConvertPadding(Padding p) {
    if (p == Padding_VALID) return kTfLitePaddingValid;
    if (p != Padding_SAME) valid = false;
    return kTfLitePaddingSame;
  }
  TfLiteFullyConnectedWeightsFormat WeightsFormat(
      FullyConnectedOptionsWeightsFormat f) {
    if (f == FullyConnectedOptionsWeightsFormat_SHUFFLED4x16INT8) {
      return kTfLiteFullyConnectedWeightsFormatShuffled4x16Int8;
    }
    if (f != FullyConnectedOptionsWeightsFormat_DEFAULT) valid = false;
    return kTfLiteFullyConnectedWeightsFormatDefault;
  }
};

TfLiteType Type(TensorType t) {
  TfLiteType type;
  return ConvertTensorType(t, &type) ? type : kTfLiteNoType;
}

template <typename T>
T* Allocate() {
  return static_cast<T*>(std::calloc(1, sizeof(T)));
}

// Copies an int list into a fixed array; false when it does not fit.
template <size_t N>
bool CopyInts(const flatbuffers::Vector<int32_t>* list, int (&out)[N],
              int* count) {
  *count = 0;
  if (list == nullptr) return true;
  if (list->size() > N) return false;
  for (uint32_t i = 0; i < list->size(); ++i) out[i] = list->Get(i);
  *count = static_cast<int>(list->size());
  return true;
}

}  // namespace

TfLiteStatus ParseBuiltinOptions(const Operator* op, int32_t builtin_code,
                                 ErrorReporter* reporter, void** builtin_data) {
  *builtin_data = nullptr;
  Checked checked;
  switch (builtin_code) {
    case BuiltinOperator_CONV_2D: {
      auto* p = Allocate<TfLiteConvParams>();
      const auto* o = op->builtin_options_as_Conv2DOptions();
      p->padding = checked.ConvertPadding(o ? o->padding() : Padding_SAME);
      p->stride_width = o ? o->stride_w() : 0;
      p->stride_height = o ? o->stride_h() : 0;
      p->activation = checked.Activation(o ? o->fused_activation_function() : ActivationFunctionType_NONE);
      p->dilation_width_factor = o ? o->dilation_w_factor() : 1;
      p->dilation_height_factor = o ? o->dilation_h_factor() : 1;
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_DEPTHWISE_CONV_2D: {
      auto* p = Allocate<TfLiteDepthwiseConvParams>();
      const auto* o = op->builtin_options_as_DepthwiseConv2DOptions();
      p->padding = checked.ConvertPadding(o ? o->padding() : Padding_SAME);
      p->stride_width = o ? o->stride_w() : 0;
      p->stride_height = o ? o->stride_h() : 0;
      p->depth_multiplier = o ? o->depth_multiplier() : 0;
      p->activation = checked.Activation(o ? o->fused_activation_function() : ActivationFunctionType_NONE);
      p->dilation_width_factor = o ? o->dilation_w_factor() : 1;
      p->dilation_height_factor = o ? o->dilation_h_factor() : 1;
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_AVERAGE_POOL_2D:
    case BuiltinOperator_MAX_POOL_2D:
    case BuiltinOperator_L2_POOL_2D: {
      auto* p = Allocate<TfLitePoolParams>();
      const auto* o = op->builtin_options_as_Pool2DOptions();
      p->padding = checked.ConvertPadding(o ? o->padding() : Padding_SAME);
      p->stride_width = o ? o->stride_w() : 0;
      p->stride_height = o ? o->stride_h() : 0;
      p->filter_width = o ? o->filter_width() : 0;
      p->filter_height = o ? o->filter_height() : 0;
      p->activation = checked.Activation(o ? o->fused_activation_function() : ActivationFunctionType_NONE);
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_FULLY_CONNECTED: {
      auto* p = Allocate<TfLiteFullyConnectedParams>();
      const auto* o = op->builtin_options_as_FullyConnectedOptions();
      if (o != nullptr) {
        p->activation = checked.Activation(o->fused_activation_function());
        p->weights_format = checked.WeightsFormat(o->weights_format());
        p->keep_num_dims = o->keep_num_dims();
        p->asymmetric_quantize_inputs = o->asymmetric_quantize_inputs();
      }
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_SOFTMAX: {
      auto* p = Allocate<TfLiteSoftmaxParams>();
      const auto* o = op->builtin_options_as_SoftmaxOptions();
      p->beta = o ? o->beta() : 0.0f;
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_CONCATENATION: {
      auto* p = Allocate<TfLiteConcatenationParams>();
      const auto* o = op->builtin_options_as_ConcatenationOptions();
      if (o != nullptr) {
        p->axis = o->axis();
        p->activation = checked.Activation(o->fused_activation_function());
      }
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_ADD: {
      auto* p = Allocate<TfLiteAddParams>();
      const auto* o = op->builtin_options_as_AddOptions();
      p->activation = checked.Activation(o ? o->fused_activation_function() : ActivationFunctionType_NONE);
      p->pot_scale_int16 = o ? o->pot_scale_int16() : true;
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_SUB: {
      auto* p = Allocate<TfLiteSubParams>();
      const auto* o = op->builtin_options_as_SubOptions();
      p->activation = checked.Activation(o ? o->fused_activation_function() : ActivationFunctionType_NONE);
      p->pot_scale_int16 = o ? o->pot_scale_int16() : true;
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_MUL: {
      auto* p = Allocate<TfLiteMulParams>();
      const auto* o = op->builtin_options_as_MulOptions();
      p->activation = checked.Activation(o ? o->fused_activation_function() : ActivationFunctionType_NONE);
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_DIV: {
      auto* p = Allocate<TfLiteDivParams>();
      const auto* o = op->builtin_options_as_DivOptions();
      p->activation = checked.Activation(o ? o->fused_activation_function() : ActivationFunctionType_NONE);
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_RESIZE_BILINEAR: {
      auto* p = Allocate<TfLiteResizeBilinearParams>();
      const auto* o = op->builtin_options_as_ResizeBilinearOptions();
      if (o != nullptr) {
        p->align_corners = o->align_corners();
        p->half_pixel_centers = o->half_pixel_centers();
      }
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_RESHAPE: {
      auto* p = Allocate<TfLiteReshapeParams>();
      const auto* o = op->builtin_options_as_ReshapeOptions();
      if (!CopyInts(o ? o->new_shape() : nullptr, p->shape, &p->num_dimensions)) {
        std::free(p);
        reporter->Report("RESHAPE new_shape has more than %d dimensions",
                         TFLITE_RESHAPE_PARAMS_MAX_DIMENSION_COUNT);
        return kTfLiteError;
      }
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_GATHER: {
      auto* p = Allocate<TfLiteGatherParams>();
      const auto* o = op->builtin_options_as_GatherOptions();
      if (o != nullptr) {
        p->axis = o->axis();
        p->batch_dims = o->batch_dims();
      }
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_MEAN:
    case BuiltinOperator_SUM:
    case BuiltinOperator_REDUCE_PROD:
    case BuiltinOperator_REDUCE_MAX:
    case BuiltinOperator_REDUCE_MIN:
    case BuiltinOperator_REDUCE_ANY:
    case BuiltinOperator_REDUCE_ALL: {
      auto* p = Allocate<TfLiteReducerParams>();
      const auto* o = op->builtin_options_as_ReducerOptions();
      p->keep_dims = o ? o->keep_dims() : false;
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_SQUEEZE: {
      auto* p = Allocate<TfLiteSqueezeParams>();
      const auto* o = op->builtin_options_as_SqueezeOptions();
      if (!CopyInts(o ? o->squeeze_dims() : nullptr, p->squeeze_dims,
                    &p->num_squeeze_dims)) {
        std::free(p);
        reporter->Report("SQUEEZE squeeze_dims has more than 8 entries");
        return kTfLiteError;
      }
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_STRIDED_SLICE: {
      auto* p = Allocate<TfLiteStridedSliceParams>();
      const auto* o = op->builtin_options_as_StridedSliceOptions();
      if (o != nullptr) {
        p->begin_mask = o->begin_mask();
        p->end_mask = o->end_mask();
        p->ellipsis_mask = o->ellipsis_mask();
        p->new_axis_mask = o->new_axis_mask();
        p->shrink_axis_mask = o->shrink_axis_mask();
        p->offset = o->offset();
      }
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_CAST: {
      auto* p = Allocate<TfLiteCastParams>();
      const auto* o = op->builtin_options_as_CastOptions();
      p->in_data_type = Type(o ? o->in_data_type() : TensorType_FLOAT32);
      p->out_data_type = Type(o ? o->out_data_type() : TensorType_FLOAT32);
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_ARG_MAX: {
      auto* p = Allocate<TfLiteArgMaxParams>();
      const auto* o = op->builtin_options_as_ArgMaxOptions();
      p->output_type = Type(o ? o->output_type() : TensorType_FLOAT32);
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_SHAPE: {
      auto* p = Allocate<TfLiteShapeParams>();
      const auto* o = op->builtin_options_as_ShapeOptions();
      p->out_type = Type(o ? o->out_type() : TensorType_FLOAT32);
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_PACK: {
      auto* p = Allocate<TfLitePackParams>();
      const auto* o = op->builtin_options_as_PackOptions();
      if (o != nullptr) {
        p->values_count = o->values_count();
        p->axis = o->axis();
      }
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_UNPACK: {
      auto* p = Allocate<TfLiteUnpackParams>();
      const auto* o = op->builtin_options_as_UnpackOptions();
      if (o != nullptr) {
        p->num = o->num();
        p->axis = o->axis();
      }
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_BATCH_MATMUL: {
      auto* p = Allocate<TfLiteBatchMatMulParams>();
      const auto* o = op->builtin_options_as_BatchMatMulOptions();
      if (o != nullptr) {
        p->adj_x = o->adj_x();
        p->adj_y = o->adj_y();
        p->asymmetric_quantize_inputs = o->asymmetric_quantize_inputs();
      }
      *builtin_data = p;
      break;
    }
    case BuiltinOperator_GELU: {
      auto* p = Allocate<TfLiteGeluParams>();
      const auto* o = op->builtin_options_as_GeluOptions();
      p->approximate = o ? o->approximate() : false;
      *builtin_data = p;
      break;
    }
    default:
      break;
  }
  if (!checked.valid) {
    std::free(*builtin_data);
    *builtin_data = nullptr;
    reporter->Report("%s options hold a value outside their enum",
                     BuiltinOperatorName(builtin_code).c_str());
    return kTfLiteError;
  }
  return kTfLiteOk;
}

}  // namespace internal
}  // namespace tflite
